// What the player works out on every animation frame while it plays: the
// live and waiting layers, their fades and places, and the captions shown.
import { bench, describe } from "vitest";
import { captionLayout, captionLines } from "../../src/model/caption-layout";
import { activeLayers, captionsAt, clockStep, layerBox, layerOpacity, singleSourceAsset } from "../../src/model/playback";
import type { Asset } from "../../src/model/asset";
import type { Caption, Clip, Track } from "../../src/model/timeline";

// The largest timeline the store takes: 200 clips over 4 tracks, 10,000 captions.
const tracks: Track[] = Array.from({ length: 4 }, (_, index) => ({ id: `t${index}`, kind: index < 3 ? "video" : "audio", enabled: true }));
const clips: Clip[] = tracks.flatMap((track, trackIndex) =>
    Array.from({ length: 50 }, (_, index) => ({
        id: `${track.id}-${index}`,
        assetId: `asset-${(index + trackIndex) % 40}`,
        trackId: track.id,
        at: index * 24,
        in: 0,
        out: 5.5,
        fadeIn: 0.3,
        fadeOut: 0.3,
        scale: 0.8,
        x: 0.05,
    })),
);
const assets: Asset[] = Array.from({ length: 40 }, (_, index) => ({ id: `asset-${index}`, kind: "video", duration: 60 }));
const captions: Caption[] = Array.from({ length: 10000 }, (_, index) => ({
    id: `c${index}`,
    start: index * 0.12,
    end: index * 0.12 + 0.1,
    text: "the harbour master counts the boats coming in at dawn",
    highlights: ["harbour master", "boats", "dawn", "harbour"],
}));

describe("one playback frame", () => {
    const layout = captionLayout(1920, 1080);
    let time = 0;
    bench("layers, fades, places and captions of a frame", () => {
        time = (time + 1 / 60) % 1200;
        const step = clockStep(time, 1 / 60, undefined, 1200);
        for (const layer of activeLayers(tracks, clips, step.time)) {
            layerOpacity(layer.clip, step.time);
            layerBox(layer.clip);
        }
        captionLines(captionsAt({ captions }, step.time), layout);
    });
    bench("single-source test of the timeline", () => {
        singleSourceAsset(tracks, clips, assets);
    });
});
