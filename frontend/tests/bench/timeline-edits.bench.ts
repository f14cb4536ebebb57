// The edits a pointer move recomputes, on the largest timeline the store
// takes (200 clips over 4 tracks, 10,000 captions), beside structuredClone
// of the same timeline: Vitest prints how many times faster each runs than
// copying the timeline once, the ratio to watch.
import { bench, describe } from "vitest";
import type { Asset } from "../../src/model/asset";
import type { Caption, Clip, Timeline } from "../../src/model/timeline";
import { moveSelection } from "../../src/features/timeline/edits/move-selection";
import { rippleDelete } from "../../src/features/timeline/edits/ripple-delete";

const assets: Asset[] = [{ id: "vid", kind: "video", duration: 86400 }];
const tracks = ["v1", "v2", "v3", "v4"].map((id) => ({ id, name: id, kind: "video" as const, enabled: true, muted: false }));
const clips: Clip[] = Array.from({ length: 200 }, (_, index) => ({
    id: `c${index}`,
    assetId: "vid",
    trackId: tracks[index % 4]!.id,
    label: `clip ${index}`,
    at: Math.floor(index / 4) * 12,
    in: 0,
    out: 10,
    enabled: true,
    gain: 1,
    x: 0,
    y: 0,
    scale: 1,
}));
const captions: Caption[] = Array.from({ length: 10000 }, (_, index) => ({
    id: `k${index}`,
    start: index * 0.06,
    end: index * 0.06 + 0.05,
    text: `word ${index}`,
}));
const timeline: Timeline = { width: 1920, height: 1080, fps: 30, tracks, clips, captions };
// A drag of three clips on one track, a little further on every move.
const dragged = ["c0", "c4", "c8"];
let step = 0;

describe("a pointer move on 200 clips and 10,000 captions", () => {
    bench("structuredClone of the timeline", () => {
        structuredClone(timeline);
    });
    bench("moveSelection", () => {
        step = (step + 1) % 100;
        moveSelection(timeline, dragged, [], 1 + step / 10, "v2");
    });
    bench("rippleDelete", () => {
        rippleDelete(timeline, dragged, assets, ["k5"]);
    });
});
