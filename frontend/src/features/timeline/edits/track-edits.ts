// Changes of whole tracks, and the rule that a change drops the tracks it
// emptied.
import type { Timeline, Track } from "../../../model/timeline";
import { partsOf } from "./edit-result";

const nameLimit = 80;

/** The text a rename commits: trimmed and cut to 80 characters; undefined when empty or unchanged. */
export function renamedTo(text: string, current: string): string | undefined {
    const name = [...text.trim()].slice(0, nameLimit).join("");
    return name && name !== current ? name : undefined;
}

export function renameTrack(timeline: Timeline, trackId: string, name: string): Timeline {
    return { ...timeline, tracks: partsOf(timeline).tracks.map((track) => (track.id === trackId ? { ...track, name } : track)) };
}

/** The track with `enabled` or `muted` flipped. */
export function toggleTrack(timeline: Timeline, trackId: string, flag: "enabled" | "muted"): Timeline {
    const flipped = (track: Track) => (flag === "enabled" ? { ...track, enabled: track.enabled === false } : { ...track, muted: track.muted !== true });
    return { ...timeline, tracks: partsOf(timeline).tracks.map((track) => (track.id === trackId ? flipped(track) : track)) };
}

/** `timeline` without the track and its clips; a lone new video track when none is left. */
export function removeTrack(timeline: Timeline, trackId: string, newId: string = crypto.randomUUID()): Timeline {
    const { tracks, clips } = partsOf(timeline);
    const kept = tracks.filter((track) => track.id !== trackId);
    return {
        ...timeline,
        tracks: kept.length > 0 ? kept : [{ id: newId, name: "V1", kind: "video", enabled: true, muted: false }],
        clips: clips.filter((clip) => clip.trackId !== trackId),
    };
}

/** `next` without the tracks that this change emptied: a track stays when it holds a clip, or held none before. */
export function dropEmptiedTracks(before: Timeline, next: Timeline): Timeline {
    const { tracks, clips } = partsOf(next);
    const holding = new Set(clips.map((clip) => clip.trackId));
    const heldBefore = new Set(partsOf(before).clips.map((clip) => clip.trackId));
    const kept = tracks.filter((track) => holding.has(track.id) || !heldBefore.has(track.id));
    if (kept.length === tracks.length) return next;
    const fallback = tracks.find((track) => track.kind === "video" && track.role !== "graphics") ?? tracks[0];
    return { ...next, tracks: kept.length > 0 ? kept : fallback ? [fallback] : [] };
}
