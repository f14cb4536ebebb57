import { describe, expect, it } from "vitest";
import { moveSelection } from "../../../src/features/timeline/edits/move-selection";
import { caption, captionSpans, clip, placements, timeline, track } from "./timeline-fixtures";

const tracks = () => [track("v1"), track("v2"), track("g1", "video", { role: "graphics" }), track("a1", "audio")];
const fixture = () =>
    timeline(
        tracks(),
        [clip("a", "v1", 0, 2), clip("b", "v1", 3, 2), clip("c", "v1", 6, 1), clip("s", "a1", 0, 4)],
        [caption("on-a", 0.5, 1.5), caption("on-b", 3.2, 4), caption("on-c", 6.1, 6.9), caption("free", 10, 11)],
    );

describe("moveSelection", () => {
    it.each<[string, string[], string[], number, string | undefined, (string | number)[][], (string | number)[][]]>([
        [
            "a clip moved over the next one pushes it right, and the one after, with their captions",
            ["a"],
            [],
            2.5,
            undefined,
            [
                ["a", "v1", 2.5, 0, 2],
                ["b", "v1", 4.5, 0, 2],
                ["c", "v1", 6.5, 0, 1],
                ["s", "a1", 0, 0, 4],
            ],
            [
                ["on-a", 3, 4],
                ["on-b", 4.7, 5.5],
                ["on-c", 6.6, 7.4],
                ["free", 10, 11],
            ],
        ],
        [
            "a clip dragged onto an audio track stays on its own",
            ["c"],
            [],
            1,
            "a1",
            [
                ["a", "v1", 0, 0, 2],
                ["b", "v1", 3, 0, 2],
                ["c", "v1", 7, 0, 1],
                ["s", "a1", 0, 0, 4],
            ],
            [
                ["on-a", 0.5, 1.5],
                ["on-b", 3.2, 4],
                ["on-c", 7.1, 7.9],
                ["free", 10, 11],
            ],
        ],
        [
            "a clip moves to another video track of its role",
            ["b"],
            [],
            0,
            "v2",
            [
                ["a", "v1", 0, 0, 2],
                ["b", "v2", 3, 0, 2],
                ["c", "v1", 6, 0, 1],
                ["s", "a1", 0, 0, 4],
            ],
            [
                ["on-a", 0.5, 1.5],
                ["on-b", 3.2, 4],
                ["on-c", 6.1, 6.9],
                ["free", 10, 11],
            ],
        ],
        [
            "a clip does not move onto a graphics track",
            ["b"],
            [],
            0,
            "g1",
            [
                ["a", "v1", 0, 0, 2],
                ["b", "v1", 3, 0, 2],
                ["c", "v1", 6, 0, 1],
                ["s", "a1", 0, 0, 4],
            ],
            [
                ["on-a", 0.5, 1.5],
                ["on-b", 3.2, 4],
                ["on-c", 6.1, 6.9],
                ["free", 10, 11],
            ],
        ],
        [
            "clips of two tracks keep their tracks",
            ["c", "s"],
            [],
            1,
            "v2",
            [
                ["a", "v1", 0, 0, 2],
                ["b", "v1", 3, 0, 2],
                ["c", "v1", 7, 0, 1],
                ["s", "a1", 1, 0, 4],
            ],
            [
                ["on-a", 0.5, 1.5],
                ["on-b", 3.2, 4],
                ["on-c", 7.1, 7.9],
                ["free", 10, 11],
            ],
        ],
        [
            "a move before 0 is held at 0",
            ["b", "free"],
            ["free"],
            -5,
            undefined,
            [
                ["a", "v1", 2, 0, 2],
                ["b", "v1", 0, 0, 2],
                ["c", "v1", 6, 0, 1],
                ["s", "a1", 0, 0, 4],
            ],
            [
                ["on-a", 2.5, 3.5],
                ["on-b", 0.2, 1],
                ["on-c", 6.1, 6.9],
                ["free", 7, 8],
            ],
        ],
        [
            "a selected caption over an unmoved clip moves by the delta, the rest stay",
            [],
            ["on-b"],
            0.5,
            undefined,
            [
                ["a", "v1", 0, 0, 2],
                ["b", "v1", 3, 0, 2],
                ["c", "v1", 6, 0, 1],
                ["s", "a1", 0, 0, 4],
            ],
            [
                ["on-a", 0.5, 1.5],
                ["on-b", 3.7, 4.5],
                ["on-c", 6.1, 6.9],
                ["free", 10, 11],
            ],
        ],
        [
            "captions alone stop at the larger of the duration and their own end",
            [],
            ["on-c", "free"],
            100,
            undefined,
            [
                ["a", "v1", 0, 0, 2],
                ["b", "v1", 3, 0, 2],
                ["c", "v1", 6, 0, 1],
                ["s", "a1", 0, 0, 4],
            ],
            [
                ["on-a", 0.5, 1.5],
                ["on-b", 3.2, 4],
                ["on-c", 6.1, 6.9],
                ["free", 10, 11],
            ],
        ],
    ])("%s", (_, clipIds, captionIds, delta, target, clips, captions) => {
        const result = moveSelection(fixture(), clipIds, captionIds, delta, target);
        expect(placements(result)).toEqual(clips);
        expect(captionSpans(result)).toEqual(captions);
    });

    it("holds captions moved alone to the timeline's duration", () => {
        expect(captionSpans(moveSelection(fixture(), [], ["on-c"], 0.5))[2]).toEqual(["on-c", 6.2, 7]);
    });

    it("answers the same timeline when nothing changes", () => {
        const value = fixture();
        expect(moveSelection(value, ["a"], [], -3)).toBe(value);
        expect(moveSelection(value, ["b"], [], 0, "g1")).toBe(value);
        expect(moveSelection(value, [], [], 4)).toBe(value);
    });

    it("holds a clip moved near a day's end so that it ends at 86400", () => {
        const result = moveSelection(fixture(), ["c"], [], 1e6);
        expect(placements(result)[2]).toEqual(["c", "v1", 86399, 0, 1]);
    });

    it("follows a caption naming its asset to that asset's clip, not the clip it overlaps most", () => {
        const value = timeline(
            [track("v1"), track("a1", "audio")],
            [clip("long", "v1", 0, 4), clip("voice", "a1", 1, 1)],
            [caption("spoken", 0.5, 3, { assetId: "snd" })],
        );
        expect(captionSpans(moveSelection(value, ["voice"], [], 2))).toEqual([["spoken", 2.5, 5]]);
        expect(captionSpans(moveSelection(value, ["long"], [], 2))).toEqual([["spoken", 0.5, 3]]);
    });
});
