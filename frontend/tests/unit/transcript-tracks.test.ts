import { describe, expect, it } from "vitest";
import type { Asset } from "../../src/model/asset";
import type { Timeline } from "../../src/model/timeline";
import { assetsToTranscribe, candidateTracks, defaultTrackChoice } from "../../src/model/transcript-tracks";

const assets: Asset[] = [
    { id: "voice", kind: "audio", name: "Voice" },
    { id: "talk", kind: "video", name: "Talk", hasAudio: true },
    { id: "mute", kind: "video", name: "Silent", hasAudio: false },
    { id: "pic", kind: "image", name: "Map" },
];
const clip = (id: string, assetId: string, trackId: string, enabled = true) => ({ id, assetId, trackId, at: 0, in: 0, out: 1, enabled });

const timeline: Timeline = {
    tracks: [
        { id: "v1", name: "V1", kind: "video", enabled: true },
        { id: "v2", name: "V2", kind: "video", enabled: true },
        { id: "a1", name: "A1", kind: "audio", enabled: true },
        { id: "a2", name: "A2", kind: "audio", enabled: false },
        { id: "v3", name: "V3", kind: "video", enabled: true },
    ],
    clips: [
        clip("1", "talk", "v1"),
        clip("2", "pic", "v1"),
        clip("3", "talk", "v1"),
        clip("4", "mute", "v2"),
        clip("5", "voice", "a1"),
        clip("6", "voice", "a2"),
        clip("7", "talk", "v3", false),
    ],
};

describe("transcription tracks", () => {
    it("offers enabled tracks with an enabled clip that has sound, naming their assets once", () => {
        expect(candidateTracks(timeline, assets).map(({ track, assetNames }) => [track.id, assetNames])).toEqual([
            ["v1", ["Talk", "Map"]],
            ["a1", ["Voice"]],
        ]);
    });

    it("chooses the video tracks, or every candidate when none is one", () => {
        const candidates = candidateTracks(timeline, assets);
        expect(defaultTrackChoice(candidates)).toEqual(["v1"]);
        expect(defaultTrackChoice(candidates.filter((candidate) => candidate.track.kind === "audio"))).toEqual(["a1"]);
    });

    it("transcribes the assets with sound on the chosen tracks in asset order", () => {
        expect(assetsToTranscribe(timeline, assets, ["a1", "v1", "v2"]).map((asset) => asset.id)).toEqual(["voice", "talk"]);
        expect(assetsToTranscribe(timeline, assets, ["v3", "a2"])).toEqual([]);
    });
});
