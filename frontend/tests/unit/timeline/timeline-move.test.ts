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

type Place = [track: string, at: number, sourceIn: number, sourceOut: number];
type Span = [start: number, end: number];

const unmovedClips: Record<string, Place> = { a: ["v1", 0, 0, 2], b: ["v1", 3, 0, 2], c: ["v1", 6, 0, 1], s: ["a1", 0, 0, 4] };
const unmovedCaptions: Record<string, Span> = { "on-a": [0.5, 1.5], "on-b": [3.2, 4], "on-c": [6.1, 6.9], free: [10, 11] };

interface MoveCase {
    name: string;
    clipIds: string[];
    captionIds: string[];
    delta: number;
    target?: string;
    clips: Record<string, Place>;
    captions: Record<string, Span>;
}

describe("moveSelection", () => {
    // Each case names only the clips and captions that end up elsewhere than where the fixture has them.
    it.each<MoveCase>([
        {
            name: "a clip moved over the next one pushes it right, and the one after, with their captions",
            clipIds: ["a"],
            captionIds: [],
            delta: 2.5,
            clips: { a: ["v1", 2.5, 0, 2], b: ["v1", 4.5, 0, 2], c: ["v1", 6.5, 0, 1] },
            captions: { "on-a": [3, 4], "on-b": [4.7, 5.5], "on-c": [6.6, 7.4] },
        },
        {
            name: "a clip dragged onto an audio track stays on its own",
            clipIds: ["c"],
            captionIds: [],
            delta: 1,
            target: "a1",
            clips: { c: ["v1", 7, 0, 1] },
            captions: { "on-c": [7.1, 7.9] },
        },
        {
            name: "a clip moves to another video track of its role",
            clipIds: ["b"],
            captionIds: [],
            delta: 0,
            target: "v2",
            clips: { b: ["v2", 3, 0, 2] },
            captions: {},
        },
        { name: "a clip does not move onto a graphics track", clipIds: ["b"], captionIds: [], delta: 0, target: "g1", clips: {}, captions: {} },
        {
            name: "clips of two tracks keep their tracks",
            clipIds: ["c", "s"],
            captionIds: [],
            delta: 1,
            target: "v2",
            clips: { c: ["v1", 7, 0, 1], s: ["a1", 1, 0, 4] },
            captions: { "on-c": [7.1, 7.9] },
        },
        {
            name: "a move before 0 is held at 0",
            clipIds: ["b", "free"],
            captionIds: ["free"],
            delta: -5,
            clips: { a: ["v1", 2, 0, 2], b: ["v1", 0, 0, 2] },
            captions: { "on-a": [2.5, 3.5], "on-b": [0.2, 1], free: [7, 8] },
        },
        {
            name: "a selected caption over an unmoved clip moves by the delta, the rest stay",
            clipIds: [],
            captionIds: ["on-b"],
            delta: 0.5,
            clips: {},
            captions: { "on-b": [3.7, 4.5] },
        },
        {
            name: "captions alone stop at the larger of the duration and their own end",
            clipIds: [],
            captionIds: ["on-c", "free"],
            delta: 100,
            clips: {},
            captions: {},
        },
    ])("$name", ({ clipIds, captionIds, delta, target, clips, captions }) => {
        const result = moveSelection(fixture(), clipIds, captionIds, delta, target);
        expect(placements(result)).toEqual(Object.entries({ ...unmovedClips, ...clips }).map(([id, place]) => [id, ...place]));
        expect(captionSpans(result)).toEqual(Object.entries({ ...unmovedCaptions, ...captions }).map(([id, span]) => [id, ...span]));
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
