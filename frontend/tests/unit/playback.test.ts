import { describe, expect, it } from "vitest";
import { activeLayers, clockStep, clipLocalTime, frameTime, layerBox, layerOpacity, singleSourceAsset } from "../../src/model/playback";
import type { Asset } from "../../src/model/asset";
import type { Clip, Track } from "../../src/model/timeline";

const clip = (fields: Partial<Clip> & { id: string }): Clip => ({ assetId: "a", trackId: "v1", at: 0, in: 0, out: 2, ...fields });
const video: Track = { id: "v1", kind: "video", enabled: true };
const second: Track = { id: "v2", kind: "video", enabled: true };
const audio: Track = { id: "a1", kind: "audio", enabled: true };
const assets: Asset[] = [
    { id: "a", kind: "video", duration: 10 },
    { id: "b", kind: "video", duration: 10 },
    { id: "m", kind: "video", duration: 5, graphic: { engine: "remotion" } },
];

describe("frame time", () => {
    it.each([
        [1, 6, 1],
        [6, 6, 6 - 1 / 30],
        [7, 6, 6 - 1 / 30],
        [0, 0, 0],
    ])("time %f of length %f shows %f", (time, length, shown) => {
        expect(frameTime(time, length, 30)).toBeCloseTo(shown, 9);
    });
});

describe("active layers", () => {
    const clips = [
        clip({ id: "now", at: 1, out: 3 }),
        clip({ id: "soon", at: 5.9 }),
        clip({ id: "later", at: 6.1 }),
        clip({ id: "over", at: 0, out: 1 }),
        clip({ id: "off", at: 1, enabled: false }),
        clip({ id: "hidden-track", trackId: "v9", at: 1 }),
    ];
    it("holds live clips and those starting within 3 s, not ended, disabled or on a disabled track", () => {
        const layers = activeLayers([video, { id: "v9", kind: "video", enabled: false }], clips, 3);
        expect(layers.map((layer) => [layer.clip.id, layer.live])).toEqual([
            ["now", true],
            ["soon", false],
        ]);
    });
    it("counts a clip's end as past it", () => {
        expect(activeLayers([video], [clip({ id: "x", at: 0, out: 2 })], 2)).toEqual([]);
    });
});

describe("single-source timelines", () => {
    it.each([
        [
            "one asset on the one video track",
            [video, audio],
            [clip({ id: "1" }), clip({ id: "2", at: 2, in: 4, out: 6 }), clip({ id: "s", trackId: "a1", assetId: "b" })],
            "a",
        ],
        ["two assets", [video], [clip({ id: "1" }), clip({ id: "2", assetId: "b", at: 2 })], undefined],
        ["two video tracks", [video, second], [clip({ id: "1" }), clip({ id: "2", trackId: "v2" })], undefined],
        ["a disabled second video track", [video, { ...second, enabled: false }], [clip({ id: "1" }), clip({ id: "2", trackId: "v2", assetId: "b" })], "a"],
        ["a disabled clip of another asset", [video], [clip({ id: "1" }), clip({ id: "2", assetId: "b", at: 2, enabled: false })], "a"],
        ["a motion graphic", [video], [clip({ id: "1", assetId: "m" })], undefined],
        ["no clip", [video], [], undefined],
    ])("%s", (_, tracks, clips, expected) => {
        expect(singleSourceAsset(tracks as Track[], clips as Clip[], assets)?.id).toBe(expected);
    });
});

describe("layer geometry", () => {
    const faded = clip({ id: "f", at: 10, out: 4, fadeIn: 1, fadeOut: 2 });
    it.each([
        [10, 0],
        [10.5, 0.5],
        [12, 1],
        [13, 0.5],
        [14, 0],
        [15, 0],
    ])("opacity at %f is %f", (time, opacity) => {
        expect(layerOpacity(faded, time)).toBeCloseTo(opacity, 9);
    });
    it("counts a missing or zero fade as none", () => {
        expect(layerOpacity(clip({ id: "z", at: 0, out: 2, fadeIn: 0 }), 0)).toBe(1);
    });
    it("scales about the centre and moves by x and y", () => {
        expect(layerBox(clip({ id: "g", scale: 0.5, x: 0.1, y: -0.25 }))).toEqual({ left: "35%", top: "0%", width: "50%", height: "50%" });
    });
    it.each([
        [0.5, 4.5],
        [-1, 4],
        [9, 6 - 1 / 60],
    ])("clip-local time at %f is %f", (time, local) => {
        expect(clipLocalTime(clip({ id: "l", at: 0, in: 4, out: 6 }), time, 1 / 60)).toBeCloseTo(local, 9);
    });
});

describe("clock", () => {
    it.each([
        ["the element's time when it plays", 1, 0.016, 1.5, 5, { time: 1.5, playing: true }],
        ["the elapsed time without the element", 1, 0.25, undefined, 5, { time: 1.25, playing: true }],
        ["stops at the length", 4.99, 0.05, undefined, 5, { time: 5, playing: false }],
    ])("%s", (_, held, elapsed, element, length, expected) => {
        expect(clockStep(held, elapsed, element, length)).toEqual(expected);
    });
});
