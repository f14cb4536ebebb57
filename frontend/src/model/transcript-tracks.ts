// Which tracks a transcription may cover and which assets a run transcribes.
import type { Asset } from "./asset";
import type { Timeline, Track } from "./timeline";

/** Whether the asset carries sound to transcribe. */
export function hasSound(asset: Asset): boolean {
    return asset.kind === "audio" || (asset.kind === "video" && asset.hasAudio === true && asset.graphic === undefined);
}

export interface TrackCandidate {
    track: Track;
    /** The distinct names of the assets of its enabled clips. */
    assetNames: string[];
}

/** The enabled tracks with an enabled clip of an asset that has sound. */
export function candidateTracks(timeline: Timeline, assets: readonly Asset[]): TrackCandidate[] {
    const byId = new Map(assets.map((asset) => [asset.id, asset]));
    const candidates: TrackCandidate[] = [];
    for (const track of timeline.tracks ?? []) {
        if (track.enabled === false) continue;
        const used = (timeline.clips ?? []).filter((clip) => clip.trackId === track.id && clip.enabled !== false).map((clip) => byId.get(clip.assetId));
        if (!used.some((asset) => asset && hasSound(asset))) continue;
        const assetNames = [...new Set(used.flatMap((asset) => (asset ? [asset.name ?? ""] : [])))];
        candidates.push({ track, assetNames });
    }
    return candidates;
}

/** The video tracks among the candidates, or all of them when none is one. */
export function defaultTrackChoice(candidates: readonly TrackCandidate[]): string[] {
    const video = candidates.filter((candidate) => candidate.track.kind === "video");
    return (video.length > 0 ? video : candidates).map((candidate) => candidate.track.id);
}

/** The assets with sound used by an enabled clip on one of `trackIds` that is enabled, in asset order. */
export function assetsToTranscribe(timeline: Timeline, assets: readonly Asset[], trackIds: readonly string[]): Asset[] {
    const enabled = new Set((timeline.tracks ?? []).filter((track) => track.enabled !== false).map((track) => track.id));
    const chosen = new Set(trackIds.filter((id) => enabled.has(id)));
    const used = new Set((timeline.clips ?? []).filter((clip) => clip.enabled !== false && chosen.has(clip.trackId)).map((clip) => clip.assetId));
    return assets.filter((asset) => used.has(asset.id) && hasSound(asset));
}
