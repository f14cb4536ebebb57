import { describe, expect, it } from "vitest";
import type { Asset } from "../../src/model/asset";
import { appendUnusedAssets, graphicsLaneMessage, placeAssetClip, placeGraphicClip, type Placement } from "../../src/model/asset-placement";
import type { Clip, Timeline, Track } from "../../src/model/timeline";
import { assets, clip, timeline, track } from "./timeline/timeline-fixtures";

const byId = (id: string): Asset => assets.find((asset) => asset.id === id)!;
const mgTrack = (id: string, more: Partial<Track> = {}) => track(id, "video", { role: "graphics", muted: true, ...more });
/** Fresh ids in order: n1, n2, … */
const ids = () => {
    let next = 0;
    return () => `n${++next}`;
};

function placed(placement: Placement): { timeline: Timeline; clip: Clip } {
    if (!placement.ok) throw new Error(placement.message);
    return { timeline: placement.timeline, clip: placement.timeline.clips!.find((item) => item.id === placement.clipId)! };
}
const trackNames = (result: Timeline) => (result.tracks ?? []).map((item) => `${item.id}:${item.name}`);

describe("placeAssetClip", () => {
    const base = () => timeline([track("v1"), track("a1", "audio")], [clip("c1", "v1", 0, 10)]);

    it.each<[string, Timeline, string, number, string | undefined, { track: string; at: number; out: number; tracks?: string[] }]>([
        ["an image at the playhead makes a 5 s clip on the free video track", timeline([track("v1")], []), "pic", 3, undefined, { track: "v1", at: 3, out: 5 }],
        ["a video lasts its duration", timeline([track("v1")], []), "vid", 0, undefined, { track: "v1", at: 0, out: 60 }],
        ["a sound goes on the audio lane", base(), "snd", 2, undefined, { track: "a1", at: 2, out: 60 }],
        ["the start is rounded to the frame grid", timeline([track("v1")], []), "pic", 1.02, undefined, { track: "v1", at: 1.0333333333333334, out: 5 }],
        ["a start before 0 is 0", timeline([track("v1")], []), "pic", -2, undefined, { track: "v1", at: 0, out: 5 }],
        [
            "with the first video track occupied the clip goes to the next free one",
            timeline([track("v1"), track("v2"), track("a1", "audio")], [clip("c1", "v1", 0, 10)]),
            "pic",
            4,
            undefined,
            { track: "v2", at: 4, out: 5 },
        ],
        [
            "with every video track occupied a new track V2 is appended",
            base(),
            "pic",
            4,
            undefined,
            { track: "n1", at: 4, out: 5, tracks: ["v1:V1", "a1:A1", "n1:V2"] },
        ],
        [
            "an overlap of under a millisecond still leaves the track free",
            timeline([track("v1")], [clip("c1", "v1", 0, 10.0009)]),
            "pic",
            10,
            undefined,
            { track: "v1", at: 10, out: 5 },
        ],
        [
            "a disabled clip does not occupy its track",
            timeline([track("v1")], [clip("c1", "v1", 0, 10, { enabled: false })]),
            "pic",
            2,
            undefined,
            { track: "v1", at: 2, out: 5 },
        ],
        [
            "disabled and graphics tracks are passed over",
            timeline([track("v1", "video", { enabled: false }), mgTrack("m1"), track("a1", "audio")], []),
            "pic",
            0,
            undefined,
            { track: "n1", at: 0, out: 5, tracks: ["v1:V1", "m1:M1", "a1:A1", "n1:V3"] },
        ],
        ["a chosen track of the asset's kind is used even when occupied", base(), "pic", 4, "v1", { track: "v1", at: 4, out: 5 }],
        ["a chosen track of the other kind gives a new track", base(), "pic", 4, "a1", { track: "n1", at: 4, out: 5, tracks: ["v1:V1", "a1:A1", "n1:V2"] }],
        [
            "a sound on a new audio track is named A and the number",
            base(),
            "snd",
            0,
            "v1",
            { track: "n1", at: 0, out: 60, tracks: ["v1:V1", "a1:A1", "n1:A2"] },
        ],
    ])("%s", (_, start, assetId, at, trackId, expected) => {
        const result = placed(placeAssetClip(start, byId(assetId), at, trackId, ids()));
        expect([result.clip.trackId, result.clip.at, result.clip.in, result.clip.out]).toEqual([expected.track, expected.at, 0, expected.out]);
        if (expected.tracks) expect(trackNames(result.timeline)).toEqual(expected.tracks);
    });

    it("makes the clip whole: the asset's name cut to 120 characters, full gain, no offset, full scale", () => {
        const long = { id: "long", kind: "image", name: "n".repeat(130) } as const;
        const result = placed(placeAssetClip(timeline([track("v1")], []), long, 0, undefined, ids()));
        expect(result.clip).toEqual({
            id: "n1",
            assetId: "long",
            trackId: "v1",
            label: "n".repeat(120),
            at: 0,
            in: 0,
            out: 5,
            enabled: true,
            gain: 1,
            x: 0,
            y: 0,
            scale: 1,
        });
    });

    it("places a motion graphic as a graphics clip", () => {
        const result = placed(placeAssetClip(base(), byId("mg"), 1, undefined, ids()));
        expect(result.timeline.tracks!.find((item) => item.id === result.clip.trackId)?.role).toBe("graphics");
    });
});

describe("placeGraphicClip", () => {
    const plainGraphic: Asset = { id: "plain", kind: "image", name: "Plain", graphic: { duration: 2 } };

    it.each<[string, Timeline, Asset, number, string | undefined, { track: string; out: number; fade: number; tracks: string[] }]>([
        [
            "without a graphics track a new muted one is made and put last",
            timeline([track("v1"), track("a1", "audio")], []),
            byId("mg"),
            0,
            undefined,
            { track: "n1", out: 4, fade: 0, tracks: ["v1:V1", "a1:A1", "n1:MG 1"] },
        ],
        [
            "a free graphics track is used",
            timeline([mgTrack("m1"), track("v1")], []),
            byId("mg"),
            0,
            undefined,
            { track: "m1", out: 4, fade: 0, tracks: ["v1:V1", "m1:M1"] },
        ],
        [
            "an occupied graphics track gives the next one its number",
            timeline([track("v1"), mgTrack("m1")], [clip("g1", "m1", 0, 4, { assetId: "mg" })]),
            byId("mg"),
            2,
            undefined,
            { track: "n1", out: 4, fade: 0, tracks: ["v1:V1", "m1:M1", "n1:MG 2"] },
        ],
        [
            "a chosen graphics track is used as it is",
            timeline([track("v1"), mgTrack("m1")], [clip("g1", "m1", 0, 4, { assetId: "mg" })]),
            byId("mg"),
            2,
            "m1",
            { track: "m1", out: 4, fade: 0, tracks: ["v1:V1", "m1:M1"] },
        ],
        [
            "a graphic the page does not draw fades in and out, by at most half its length",
            timeline([track("v1")], []),
            plainGraphic,
            0,
            undefined,
            { track: "n1", out: 2, fade: 0.3, tracks: ["v1:V1", "n1:MG 1"] },
        ],
        [
            "a graphic without a duration lasts 5 s",
            timeline([track("v1")], []),
            { id: "bare", kind: "image", name: "Bare", graphic: { engine: "remotion" } },
            0,
            undefined,
            { track: "n1", out: 5, fade: 0, tracks: ["v1:V1", "n1:MG 1"] },
        ],
    ])("%s", (_, start, asset, at, trackId, expected) => {
        const result = placed(placeGraphicClip(start, asset, at, trackId, ids()));
        expect([result.clip.trackId, result.clip.at, result.clip.out, result.clip.fadeIn, result.clip.fadeOut]).toEqual([
            expected.track,
            at,
            expected.out,
            expected.fade,
            expected.fade,
        ]);
        expect(trackNames(result.timeline)).toEqual(expected.tracks);
    });

    it.each([
        ["an audio lane", "a1"],
        ["a plain video lane", "v1"],
        ["a track that does not exist", "gone"],
    ])("refuses %s", (_, trackId) => {
        const start = timeline([track("v1"), track("a1", "audio")], []);
        expect(placeGraphicClip(start, byId("mg"), 0, trackId, ids())).toEqual({ ok: false, message: graphicsLaneMessage });
        expect(graphicsLaneMessage).toBe("请拖到 MG 轨道，或点击素材上的＋自动加入");
    });
});

describe("appendUnusedAssets", () => {
    it("appends each unused asset after its lane's last clip, in asset order, and leaves used ones", () => {
        const start = timeline([track("v1"), track("a1", "audio")], [clip("c1", "v1", 2, 6)]);
        const more: Asset[] = [
            { id: "vid", kind: "video", name: "Video", duration: 60 },
            { id: "pic", kind: "image", name: "Picture" },
            { id: "snd", kind: "audio", name: "Sound", duration: 12 },
            { id: "snd2", kind: "audio", name: "Sound 2", duration: 3 },
            byId("mg"),
        ];
        const result = appendUnusedAssets(start, more, ids());
        expect(result.clips!.map((item) => [item.assetId, item.trackId, item.at, item.out])).toEqual([
            ["vid", "v1", 2, 6],
            ["pic", "v1", 8, 5],
            ["snd", "a1", 0, 12],
            ["snd2", "a1", 12, 3],
            ["mg", "n4", 0, 4],
        ]);
        expect(trackNames(result)).toEqual(["v1:V1", "a1:A1", "n4:MG 1"]);
    });

    it("makes a lane of the asset's kind when there is none, and answers the same timeline when nothing is unused", () => {
        const start = timeline([track("v1")], []);
        const result = appendUnusedAssets(start, [byId("snd")], ids());
        expect(trackNames(result)).toEqual(["v1:V1", "n1:A1"]);
        expect(result.clips!.map((item) => [item.trackId, item.at])).toEqual([["n1", 0]]);
        expect(appendUnusedAssets(result, [byId("snd")], ids())).toBe(result);
    });
});
