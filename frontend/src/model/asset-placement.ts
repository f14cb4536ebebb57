// Where media from the bin lands on the timeline: the lane of its kind, the
// first free track or a new one, and the clip that covers the asset.
import { graphicLength } from "./asset-facts";
import { isEngineGraphic, isMotionGraphic, type Asset } from "./asset";
import { roundToFrame, timelineFps } from "./frames";
import { clipEnd, type Clip, type Timeline, type Track, type TrackKind } from "./timeline";

/** A placed clip: the new timeline and the clip's id; or the message that refuses the place. */
export type Placement = { ok: true; timeline: Timeline; clipId: string } | { ok: false; message: string };

/** A still picture lasts this long when placed. */
export const imageClipLength = 5;
/** Clips that overlap by no more than this still leave a track free. */
const overlapTolerance = 0.001;
const maxLabelLength = 120;

export const graphicsLaneMessage = "请拖到 MG 轨道，或点击素材上的＋自动加入";

const isGraphicsTrack = (track: Track) => track.role === "graphics";

/** How long `asset` is when placed: 5 s for a picture, a motion graphic's own length, else its duration. */
export function placedLength(asset: Asset): number {
    if (isMotionGraphic(asset)) return graphicLength(asset);
    return asset.kind === "image" ? imageClipLength : (asset.duration ?? 0);
}

/** The lane an asset's clips go on. */
export const laneKindOf = (asset: Asset): TrackKind => (asset.kind === "audio" ? "audio" : "video");

/** Whether no enabled clip on `track` overlaps [at, at + length) by more than the tolerance. */
function isFree(timeline: Timeline, track: Track, at: number, length: number): boolean {
    return (timeline.clips ?? []).every((clip) => {
        if (clip.trackId !== track.id || clip.enabled === false) return true;
        return Math.min(at + length, clipEnd(clip)) - Math.max(at, clip.at) <= overlapTolerance;
    });
}

/** A new track of `kind` named by its letter and the number it would be. */
function newTrack(timeline: Timeline, kind: TrackKind, id: string): Track {
    const count = (timeline.tracks ?? []).filter((track) => track.kind === kind).length;
    return { id, kind, name: `${kind === "video" ? "V" : "A"}${count + 1}`, enabled: true, muted: false };
}

function newClip(asset: Asset, trackId: string, at: number, length: number, id: string): Clip {
    const label = (asset.name ?? "").slice(0, maxLabelLength);
    return { id, assetId: asset.id, trackId, label, at, in: 0, out: length, enabled: true, gain: 1, x: 0, y: 0, scale: 1 };
}

const withClip = (timeline: Timeline, tracks: Track[], clip: Clip): Placement => ({
    ok: true,
    timeline: { ...timeline, tracks, clips: [...(timeline.clips ?? []), clip] },
    clipId: clip.id,
});

/** A motion graphic placed at `at` on a graphics track: the given one, else the first free, else a new one; graphics tracks end the list. */
export function placeGraphicClip(timeline: Timeline, asset: Asset, at: number, trackId?: string, newId: () => string = () => crypto.randomUUID()): Placement {
    const length = graphicLength(asset);
    const tracks = timeline.tracks ?? [];
    let track: Track | undefined;
    if (trackId !== undefined) {
        track = tracks.find((candidate) => candidate.id === trackId);
        if (!track || !isGraphicsTrack(track)) return { ok: false, message: graphicsLaneMessage };
    } else {
        track = tracks.find((candidate) => isGraphicsTrack(candidate) && candidate.enabled !== false && isFree(timeline, candidate, at, length));
    }
    const added: Track[] = [];
    if (!track) {
        track = { id: newId(), name: `MG ${tracks.filter(isGraphicsTrack).length + 1}`, kind: "video", role: "graphics", enabled: true, muted: true };
        added.push(track);
    }
    const all = [...tracks, ...added];
    const ordered = [...all.filter((candidate) => !isGraphicsTrack(candidate)), ...all.filter(isGraphicsTrack)];
    const fade = isEngineGraphic(asset) ? 0 : Math.min(0.3, length / 2);
    return withClip(timeline, ordered, { ...newClip(asset, track.id, at, length, newId()), fadeIn: fade, fadeOut: fade });
}

/** A file's clip placed at the frame-rounded `at`: on the given track when it has the asset's kind, else the first free track of that kind, else a new one. */
export function placeAssetClip(timeline: Timeline, asset: Asset, at: number, trackId?: string, newId: () => string = () => crypto.randomUUID()): Placement {
    if (isMotionGraphic(asset)) return placeGraphicClip(timeline, asset, at, trackId, newId);
    const kind = laneKindOf(asset);
    const start = Math.max(0, roundToFrame(at, timelineFps(timeline)));
    const length = placedLength(asset);
    const tracks = timeline.tracks ?? [];
    const track =
        trackId !== undefined
            ? tracks.find((candidate) => candidate.id === trackId && candidate.kind === kind)
            : tracks.find(
                  (candidate) =>
                      candidate.kind === kind && !isGraphicsTrack(candidate) && candidate.enabled !== false && isFree(timeline, candidate, start, length),
              );
    const target = track ?? newTrack(timeline, kind, newId());
    return withClip(timeline, track ? tracks : [...tracks, target], newClip(asset, target.id, start, length, newId()));
}

/** Every asset no clip uses, in asset order, after the last clip of the first track of its kind (motion graphics at 0 on a graphics track). */
export function appendUnusedAssets(timeline: Timeline, assets: readonly Asset[], newId: () => string = () => crypto.randomUUID()): Timeline {
    const used = new Set((timeline.clips ?? []).map((clip) => clip.assetId));
    let result = timeline;
    for (const asset of assets) {
        if (used.has(asset.id)) continue;
        // Without a chosen track a motion graphic always finds or makes its lane.
        const placement = isMotionGraphic(asset) ? placeGraphicClip(result, asset, 0, undefined, newId) : appendToLane(result, asset, newId);
        if (placement.ok) result = placement.timeline;
    }
    return result;
}

function appendToLane(timeline: Timeline, asset: Asset, newId: () => string): Placement {
    const kind = laneKindOf(asset);
    const tracks = timeline.tracks ?? [];
    const track = tracks.find((candidate) => candidate.kind === kind && !isGraphicsTrack(candidate));
    const target = track ?? newTrack(timeline, kind, newId());
    const end = Math.max(0, ...(timeline.clips ?? []).filter((clip) => clip.trackId === target.id).map(clipEnd));
    return withClip(timeline, track ? tracks : [...tracks, target], newClip(asset, target.id, end, placedLength(asset), newId()));
}
