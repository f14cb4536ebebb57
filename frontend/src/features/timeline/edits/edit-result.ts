// What an edit answers: the new timeline, or the hint that tells why it
// changed nothing.
import type { Timeline } from "../../../model/timeline";

export type EditResult = { timeline: Timeline } | { hint: string };

export const changed = (timeline: Timeline): EditResult => ({ timeline });
export const refused = (hint: string): EditResult => ({ hint });

/** Tracks and clips of `timeline`, empty lists when absent. */
export function partsOf(timeline: Timeline) {
    return { tracks: timeline.tracks ?? [], clips: timeline.clips ?? [], captions: timeline.captions ?? [] };
}
