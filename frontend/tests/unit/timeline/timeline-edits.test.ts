import { describe, expect, it } from "vitest";
import type { Asset } from "../../../src/model/asset";
import type { Timeline } from "../../../src/model/timeline";
import type { EditResult } from "../../../src/features/timeline/edits/edit-result";
import { splitClip } from "../../../src/features/timeline/edits/split-clip";
import { trimClipEdge, trimmedClip } from "../../../src/features/timeline/edits/trim-clip";
import { keepRange, marksWithin, setMark, effectiveRange, type Marks } from "../../../src/features/timeline/edits/range-marks";
import { dropEmptiedTracks, removeTrack, renamedTo, toggleTrack } from "../../../src/features/timeline/edits/track-edits";
import { rippleDelete } from "../../../src/features/timeline/edits/ripple-delete";
import { snapPoints, snapTime } from "../../../src/features/timeline/edits/snapping";
import { assets, caption, captionSpans, clip, placements, timeline, track } from "./timeline-fixtures";

const edited = (result: EditResult): Timeline => {
    if ("hint" in result) throw new Error(result.hint);
    return result.timeline;
};
const hintOf = (result: EditResult) => ("hint" in result ? result.hint : undefined);
const asset = (id: string): Asset => assets.find((candidate) => candidate.id === id)!;

describe("splitClip", () => {
    it.each<[string, number, number, string | undefined]>([
        ["0.03 s after the start at 15 fps (no whole frame in)", 15, 2.03, "将播放头移到所选片段内再分割"],
        ["0.04 s after the start at 15 fps (one frame in)", 15, 2.04, undefined],
        ["0.04 s after the start at 25 fps", 25, 2.04, undefined],
        ["0.03 s after the start at 25 fps (rounds to the first frame)", 25, 2.03, undefined],
        ["0.04 s after the start at 30 fps (rounds to 1/30 s)", 30, 2.04, "将播放头移到所选片段内再分割"],
        ["0.06 s after the start at 30 fps (two frames in)", 30, 2.06, undefined],
        ["0.02 s before the end at 30 fps (one frame left)", 30, 5.98, "将播放头移到所选片段内再分割"],
        ["outside the clip", 25, 1, "将播放头移到所选片段内再分割"],
    ])("%s", (_, fps, playhead, hint) => {
        const value = { ...timeline([track("v1")], [clip("c1", "v1", 2, 4, { in: 10 })]), fps };
        expect(hintOf(splitClip(value, "c1", playhead, "c2"))).toBe(hint);
    });

    it("keeps the first piece's id and gives the second the rest of the source", () => {
        const value = timeline([track("v1")], [clip("c0", "v1", 0, 2), clip("c1", "v1", 2, 4, { in: 10, fadeIn: 0.5 })]);
        const result = edited(splitClip(value, "c1", 3, "c2"));
        expect(placements(result)).toEqual([
            ["c0", "v1", 0, 0, 2],
            ["c1", "v1", 2, 10, 11],
            ["c2", "v1", 3, 11, 14],
        ]);
        expect(result.clips![2]).toMatchObject({ fadeIn: 0.5, label: "c1" });
    });
});

describe("trimClipEdge", () => {
    const fixture = (assetId: string, at: number, length: number, sourceIn = 0) =>
        timeline([track("v1")], [clip("left", "v1", 0, 2), clip("c", "v1", at, length, { assetId, in: sourceIn }), clip("right", "v1", 20, 2)]);
    it.each<[string, Timeline, "start" | "end", number, [number, number, number]]>([
        ["a video's end stops at its source", fixture("vid", 5, 2, 55), "end", 19, [5, 55, 60]],
        ["a video's end stops at the next clip", fixture("vid", 5, 2), "end", 30, [5, 0, 15]],
        ["a picture's end has no source limit below the neighbours", fixture("pic", 5, 2), "end", 19.5, [5, 0, 14.5]],
        ["a motion graphic's end stops at its rendered duration", fixture("mg", 5, 2), "end", 19, [5, 0, 4]],
        ["an end never comes closer than the shortest clip", fixture("vid", 5, 2), "end", 0, [5, 0, 2 / 30]],
        ["a start stops at the source's first frame", fixture("vid", 5, 2, 1), "start", 2, [4, 0, 3]],
        ["a start stops at the previous clip", fixture("vid", 5, 2, 4), "start", 0, [2, 1, 6]],
        ["a start stays the shortest clip before the end", fixture("vid", 5, 2), "start", 9, [7 - 2 / 30, 2 - 2 / 30, 2]],
        ["a start is frame-rounded", fixture("vid", 5, 2), "start", 5.52, [5.5 + 1 / 30, 0.5 + 1 / 30, 2]],
    ])("%s", (_, value, side, time, [at, sourceIn, out]) => {
        const target = value.clips![1]!;
        const trimmed = trimmedClip(value, target, asset(target.assetId), side, time);
        expect([trimmed.at, trimmed.in, trimmed.out].map((n) => Math.round(n * 1e6) / 1e6)).toEqual([at, sourceIn, out].map((n) => Math.round(n * 1e6) / 1e6));
    });

    it("takes a picture up to a day on a free track", () => {
        const value = timeline([track("v1")], [clip("c", "v1", 0, 5, { assetId: "pic" })]);
        const trimmed = trimmedClip(value, value.clips![0]!, asset("pic"), "end", 90000);
        expect(trimmed.out).toBe(86400);
    });

    it("ignores the neighbours of a disabled clip", () => {
        const value = timeline([track("v1")], [clip("c", "v1", 5, 2, { enabled: false }), clip("right", "v1", 8, 2)]);
        expect(trimmedClip(value, value.clips![0]!, asset("vid"), "end", 12).out).toBe(7);
    });

    it("asks for the playhead inside the clip from the keys", () => {
        const value = fixture("vid", 5, 2);
        expect(hintOf(trimClipEdge(value, value.clips![1]!, asset("vid"), "end", 7.5))).toBe("将播放头移到所选片段内再裁剪");
        expect(placements(edited(trimClipEdge(value, value.clips![1]!, asset("vid"), "end", 6)))[1]).toEqual(["c", "v1", 5, 0, 1]);
    });
});

describe("rippleDelete", () => {
    const graphicsTrack = track("g1", "video", { role: "graphics" });
    const fixture = () =>
        timeline(
            [track("v1"), track("a1", "audio"), graphicsTrack],
            [clip("v-a", "v1", 0, 2), clip("v-b", "v1", 2, 3), clip("v-c", "v1", 6, 2), clip("snd", "a1", 5, 4), clip("title", "g1", 7, 1, { assetId: "mg" })],
            [caption("over-b", 2.5, 3), caption("after", 6, 7), caption("before", 0.5, 1), caption("picked", 8, 9)],
        );
    it.each<[string, string[], string[], (string | number)[][], (string | number)[][]]>([
        [
            "a video clip pulls later clips on every track, graphics included, and removes captions over it",
            ["v-b"],
            [],
            [
                ["v-a", "v1", 0, 0, 2],
                ["v-c", "v1", 3, 0, 2],
                ["snd", "a1", 2, 0, 4],
                ["title", "g1", 4, 0, 1],
            ],
            [
                ["after", 3, 4],
                ["before", 0.5, 1],
                ["picked", 5, 6],
            ],
        ],
        [
            "a motion-graphics clip pulls nothing",
            ["title"],
            [],
            [
                ["v-a", "v1", 0, 0, 2],
                ["v-b", "v1", 2, 0, 3],
                ["v-c", "v1", 6, 0, 2],
                ["snd", "a1", 5, 0, 4],
            ],
            [
                ["over-b", 2.5, 3],
                ["after", 6, 7],
                ["before", 0.5, 1],
                ["picked", 8, 9],
            ],
        ],
        [
            "touching clips close as one gap, and a selected caption goes",
            ["v-a", "v-b"],
            ["picked"],
            [
                ["v-c", "v1", 1, 0, 2],
                ["snd", "a1", 0, 0, 4],
                ["title", "g1", 2, 0, 1],
            ],
            [["after", 1, 2]],
        ],
    ])("%s", (_, clipIds, captionIds, clips, captions) => {
        const result = rippleDelete(fixture(), clipIds, assets, captionIds);
        expect(placements(result)).toEqual(clips);
        expect(captionSpans(result)).toEqual(captions);
    });

    it("pulls a clip that started inside a removed one's gap only by the spans before it", () => {
        const value = timeline([track("v1"), track("v2")], [clip("a", "v1", 0, 4), clip("b", "v2", 2, 4)]);
        expect(placements(rippleDelete(value, ["a"], assets))).toEqual([["b", "v2", 2, 0, 4]]);
    });
});

describe("marks and keepRange", () => {
    it.each<[string, Marks, "in" | "out", number, Marks]>([
        ["an in mark on the frame grid", {}, "in", 1.01, { in: 1, out: undefined }],
        ["an in mark at the out mark clears the out mark", { out: 3 }, "in", 3, { in: 3, out: undefined }],
        ["an out mark before the in mark clears the in mark", { in: 3 }, "out", 2, { in: undefined, out: 2 }],
        ["a mark past the duration is held to it", { in: 1 }, "out", 50, { in: 1, out: 10 }],
    ])("%s", (_, marks, which, playhead, expected) => {
        expect(setMark(marks, which, playhead, 10, 30)).toEqual(expected);
    });

    it("holds marks to a shrunk duration and reads the effective range", () => {
        expect(marksWithin({ in: 2, out: 9 }, 5)).toEqual({ in: 2, out: 5 });
        expect(effectiveRange({}, 8, 30)).toEqual({ in: 0, out: 8, usable: true });
        expect(effectiveRange({ in: 4, out: 4.05 }, 8, 30).usable).toBe(false);
    });

    it("cuts every clip to the range, moves it to the start, drops slivers and leaves captions", () => {
        const value = timeline(
            [track("v1"), track("a1", "audio")],
            [clip("a", "v1", 0, 3), clip("b", "v1", 3, 3, { in: 10, enabled: false }), clip("c", "a1", 5.98, 2), clip("d", "v1", 8, 1)],
            [caption("k", 4, 5)],
        );
        const result = edited(keepRange(value, 2, 6));
        expect(placements(result)).toEqual([
            ["a", "v1", 0, 2, 3],
            ["b", "v1", 1, 10, 13],
        ]);
        expect(result.captions).toEqual(value.captions);
    });

    it("refuses a range that holds no clip", () => {
        const value = timeline([track("v1")], [clip("a", "v1", 0, 3)]);
        expect(hintOf(keepRange(value, 5, 8))).toBe("选区内没有可保留的片段");
    });
});

describe("tracks", () => {
    it.each<[string, Timeline, Timeline, string[]]>([
        [
            "deleting a track's only clip drops the track, an already empty track stays",
            timeline([track("v1"), track("v2"), track("e")], [clip("a", "v1", 0, 2), clip("b", "v2", 0, 2)]),
            timeline([track("v1"), track("v2"), track("e")], [clip("a", "v1", 0, 2)]),
            ["v1", "e"],
        ],
        [
            "deleting everything leaves the first non-graphics video track",
            timeline(
                [track("a1", "audio"), track("g", "video", { role: "graphics" }), track("v1"), track("v2")],
                [clip("s", "a1", 0, 1), clip("t", "g", 0, 1), clip("a", "v1", 0, 1), clip("b", "v2", 0, 1)],
            ),
            timeline([track("a1", "audio"), track("g", "video", { role: "graphics" }), track("v1"), track("v2")], []),
            ["v1"],
        ],
        [
            "deleting everything from audio alone leaves the first track",
            timeline([track("a1", "audio"), track("a2", "audio")], [clip("s", "a1", 0, 1), clip("t", "a2", 0, 1)]),
            timeline([track("a1", "audio"), track("a2", "audio")], []),
            ["a1"],
        ],
        [
            "a freshly added empty track survives",
            timeline([track("v1")], [clip("a", "v1", 0, 2)]),
            timeline([track("v1"), track("v9")], [clip("a", "v1", 0, 2)]),
            ["v1", "v9"],
        ],
    ])("%s", (_, before, after, tracks) => {
        expect(dropEmptiedTracks(before, after).tracks!.map((item) => item.id)).toEqual(tracks);
    });

    it("removes a track with its clips, leaving the others in place, and adds V1 when none is left", () => {
        const value = timeline([track("v1"), track("v2"), track("a1", "audio")], [clip("a", "v1", 0, 2), clip("b", "v2", 3, 2)]);
        const result = removeTrack(value, "v1");
        expect(result.tracks!.map((item) => item.id)).toEqual(["v2", "a1"]);
        expect(placements(result)).toEqual([["b", "v2", 3, 0, 2]]);
        expect(removeTrack(timeline([track("v1")], []), "v1", "new").tracks).toEqual([{ id: "new", name: "V1", kind: "video", enabled: true, muted: false }]);
    });

    it.each<[string, string | undefined]>([
        ["  Intro  ", "Intro"],
        ["   ", undefined],
        ["V1 ", undefined],
        ["x".repeat(90), "x".repeat(80)],
    ])("renaming V1 to %j commits %j", (text, expected) => {
        expect(renamedTo(text, "V1")).toBe(expected);
    });

    it("flips a track's enabled and muted flags", () => {
        const value = timeline([track("v1"), track("a1", "audio")], []);
        expect(toggleTrack(value, "v1", "enabled").tracks![0]).toMatchObject({ enabled: false, muted: false });
        expect(toggleTrack(value, "a1", "muted").tracks![1]).toMatchObject({ enabled: true, muted: true });
    });
});

describe("snapping", () => {
    const clips = [clip("a", "v1", 0, 2), clip("b", "v1", 5, 2), clip("dragged", "v1", 3, 1)];
    it.each<[string, number, number, number]>([
        ["within 6 px of a clip end", 2.05, 100, 2],
        ["beyond 6 px stays on the frame grid", 2.07, 100, 2.0666667],
        ["the nearest point wins", 4.97, 10, 5],
        ["the playhead is a point", 9.02, 100, 9],
        ["the dragged clip's own ends are not", 3.02, 100, 3.0333333],
    ])("%s", (_, time, zoom, expected) => {
        const points = snapPoints(clips, 9, new Set(["dragged"]));
        expect(snapTime(time, points, zoom, 30)).toBeCloseTo(expected, 5);
    });
});
