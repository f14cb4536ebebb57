import { describe, expect, it } from "vitest";
import { assignSlots, slotKey, type LayerSlots } from "../../src/model/layer-slots";
import { activeLayers, type ActiveLayer } from "../../src/model/playback";
import type { Clip, Track } from "../../src/model/timeline";

const v1: Track = { id: "v1", kind: "video", enabled: true };
const v2: Track = { id: "v2", kind: "video", enabled: true };
const layer = (id: string, track: Track): ActiveLayer => ({ clip: { id, assetId: "a", trackId: track.id, at: 0, in: 0, out: 1 }, track, live: true });
const keys = (slots: LayerSlots, ids: string[]) => ids.map((id) => slotKey(slots, id));

describe("layer slots", () => {
    it("gives each track's newcomers its lowest free slots, and keeps a slot while its clip stays", () => {
        const first = assignSlots(new Map(), [layer("a", v1), layer("b", v1), layer("x", v2)]);
        expect(keys(first, ["a", "b", "x"])).toEqual(["slot:v1:0", "slot:v1:1", "slot:v2:0"]);
        // a leaves: b keeps slot 1 and c takes the slot a freed.
        const second = assignSlots(first, [layer("b", v1), layer("c", v1), layer("x", v2)]);
        expect(keys(second, ["b", "c", "x"])).toEqual(["slot:v1:1", "slot:v1:0", "slot:v2:0"]);
    });

    it("answers the same slots when no clip came or went, so a render can tell", () => {
        const slots = assignSlots(new Map(), [layer("a", v1), layer("x", v2)]);
        expect(assignSlots(slots, [layer("x", v2), layer("a", v1)])).toBe(slots);
    });

    it("gives a clip moved to another track a slot there, never one another clip holds", () => {
        const slots = assignSlots(new Map(), [layer("a", v1), layer("x", v2)]);
        const moved = assignSlots(slots, [layer("a", v2), layer("x", v2)]);
        expect(keys(moved, ["a", "x"])).toEqual(["slot:v2:1", "slot:v2:0"]);
    });

    it("plays a track of clips with gaps through two elements, however far the playhead goes", () => {
        // Clips of 4 s with 2 s gaps, the way the large projects lay them out.
        const clips: Clip[] = Array.from({ length: 40 }, (_, index) => ({ id: `c${index}`, assetId: "a", trackId: "v1", at: index * 6, in: 0, out: 4 }));
        const used = new Set<string>();
        let slots: LayerSlots = new Map();
        for (let time = 0; time < 240; time += 0.25) {
            const layers = activeLayers([v1], clips, time);
            slots = assignSlots(slots, layers);
            for (const { clip } of layers) used.add(slotKey(slots, clip.id));
            expect(new Set(layers.map(({ clip }) => slotKey(slots, clip.id))).size).toBe(layers.length);
        }
        expect([...used].sort()).toEqual(["slot:v1:0", "slot:v1:1"]);
    });
});
