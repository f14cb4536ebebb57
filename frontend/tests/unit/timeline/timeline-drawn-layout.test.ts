import { describe, expect, it } from "vitest";
import { captionAnchorIds, captionGroups, drawnCaptions, drawnClips } from "../../../src/features/timeline/edits/drawn-layout";
import { drawnWindow } from "../../../src/ui/drawn-window";
import { moveSelection } from "../../../src/features/timeline/edits/move-selection";
import { trimmedClip } from "../../../src/features/timeline/edits/trim-clip";
import type { Timeline } from "../../../src/model/timeline";
import { assets, caption, clip, timeline, track } from "./timeline-fixtures";

const base = timeline(
    [track("v1"), track("v2"), track("a1", "audio")],
    [clip("a", "v1", 0, 2), clip("b", "v1", 3, 2), clip("c", "v1", 6, 1), clip("s", "a1", 0, 4)],
    [caption("on-a", 0.5, 1.5), caption("on-a2", 1.6, 1.9), caption("on-b", 3.2, 4), caption("on-c", 6.1, 6.9), caption("free", 10, 11)],
);

const near = (value: number) => Math.round(value * 1e9) / 1e9;

/** Where each block ends up on screen: its laid-out start plus its shift, its track and length. */
const onScreen = (laidOut: Timeline, shown: Timeline) => ({
    clips: drawnClips(laidOut, shown).map(({ clip: item, shift }) => [item.id, item.trackId, near(item.at + shift), item.out - item.in]),
    captions: captionGroups(drawnCaptions(laidOut, shown), captionAnchorIds(laidOut)).flatMap((group) =>
        group.captions.map((item) => [item.id, near(item.start + group.shift), near(item.end + group.shift)]),
    ),
});
const wanted = (shown: Timeline) => ({
    clips: (shown.clips ?? []).map((item) => [item.id, item.trackId, near(item.at), item.out - item.in]),
    captions: (shown.captions ?? []).map((item) => [item.id, near(item.start), near(item.end)]),
});

describe("drawing a drag by shifting the blocks laid out at the press", () => {
    it.each<[string, Timeline]>([
        ["no drag", base],
        ["a clip pushing the later ones, their captions following", moveSelection(base, ["a"], [], 2.5)],
        ["a clip with a selected caption that lies over another clip", moveSelection(base, ["c"], ["on-b"], 1)],
        ["a clip onto another track", moveSelection(base, ["b"], [], 0.5, "v2")],
        ["a caption alone", moveSelection(base, [], ["free"], -3)],
        ["a trimmed end", { ...base, clips: (base.clips ?? []).map((item) => (item.id === "b" ? trimmedClip(base, item, assets[0], "end", 4.2) : item)) }],
    ])("%s: every block lands where the preview has it", (_name, shown) => {
        expect(onScreen(base, shown)).toEqual(wanted(shown));
    });

    it("keeps the laid-out clip objects and redraws from the preview only what changed track or length", () => {
        const moved = moveSelection(base, ["b"], [], 0.5, "v2");
        const drawn = new Map(drawnClips(base, moved).map((item) => [item.clip.id, item]));
        expect(drawn.get("a")!.clip).toBe(base.clips![0]);
        expect(drawn.get("c")!.clip).toBe(base.clips![2]);
        expect(drawn.get("b")).toEqual({ clip: moved.clips![1], shift: 0 });
    });

    it("keeps a caption run's key from one pointer move to the next, so its blocks are not made again", () => {
        const keysAt = (delta: number) =>
            captionGroups(drawnCaptions(base, moveSelection(base, ["a"], [], delta)), captionAnchorIds(base)).map((group) => [
                group.key,
                group.captions.length,
            ]);
        expect(keysAt(2.5)).toEqual(keysAt(2.6));
        // The two captions over clip a move as one run.
        expect(keysAt(2.5)[0]).toEqual(["on-a", 2]);
    });
});

describe("the seconds the lanes draw", () => {
    it("covers the view with a view's width to spare on each side, and stays put while scrolling within a step", () => {
        const shown = drawnWindow(100, 110);
        expect(shown.from).toBeLessThanOrEqual(90);
        expect(shown.to).toBeGreaterThanOrEqual(120);
        expect(drawnWindow(101, 111)).toEqual(shown);
        expect(drawnWindow(112, 122)).not.toEqual(shown);
    });

    it("draws everything before the view has a width", () => {
        expect(drawnWindow(0, 0)).toEqual({ from: -Infinity, to: Infinity });
    });
});
