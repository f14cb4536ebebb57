// Dragging selected clips and captions: clips push the ones in their way to
// the right, may change to a track of their kind, and captions follow the
// clip they lie over.
import { maxTimelineSeconds } from "../../../model/frames";
import { clipEnd, timelineDuration, type Caption, type Clip, type Timeline } from "../../../model/timeline";
import { partsOf } from "./edit-result";

const slack = 1e-9;

interface Span {
    start: number;
    end: number;
}

/** `delta` held so that nothing moved starts before 0 or ends past its limit. */
function heldDelta(timeline: Timeline, clips: Clip[], captions: Caption[], delta: number): number {
    let earliest = Infinity;
    let latest = -Infinity;
    for (const clip of clips) {
        earliest = Math.min(earliest, clip.at);
        latest = Math.max(latest, clipEnd(clip));
    }
    let captionEnd = -Infinity;
    for (const caption of captions) {
        earliest = Math.min(earliest, caption.start);
        captionEnd = Math.max(captionEnd, caption.end);
    }
    const limit = clips.length > 0 ? maxTimelineSeconds : Math.max(timelineDuration(timeline), captionEnd);
    latest = Math.max(latest, captionEnd);
    return Math.min(Math.max(delta, -earliest), limit - latest);
}

/** The track the moved clips land on: `targetTrackId` when they share one track and it matches in kind and role. */
function landingTrack(timeline: Timeline, moved: Clip[], targetTrackId: string | undefined): string | undefined {
    if (!targetTrackId || moved.length === 0) return undefined;
    const from = moved[0]!.trackId;
    if (moved.some((clip) => clip.trackId !== from)) return undefined;
    const { tracks } = partsOf(timeline);
    const source = tracks.find((track) => track.id === from);
    const target = tracks.find((track) => track.id === targetTrackId);
    if (!source || !target || source.kind !== target.kind || source.role !== target.role) return undefined;
    return target.id;
}

/** Unmoved enabled clips of a track that receives `spans`, pushed right past them; answers the new start by clip id. */
function pushedStarts(clips: Clip[], spans: Span[], starts: Map<string, number>): void {
    spans.sort((a, b) => a.start - b.start);
    let previousEnd = -Infinity;
    for (const clip of [...clips].sort((a, b) => a.at - b.at)) {
        const length = clip.out - clip.in;
        let start = Math.max(clip.at, previousEnd);
        for (const span of spans) {
            if (start < span.end - slack && start + length > span.start + slack) start = span.end;
        }
        if (start !== clip.at) starts.set(clip.id, start);
        previousEnd = start + length;
    }
}

/** For each caption, the enabled clip not on a graphics track (of its asset when it names one) that overlaps it most. */
export function captionAnchors(timeline: Timeline): (caption: Caption) => Clip | undefined {
    const { tracks, clips } = partsOf(timeline);
    const graphics = new Set(tracks.filter((track) => track.role === "graphics").map((track) => track.id));
    const candidates = clips.filter((clip) => clip.enabled !== false && !graphics.has(clip.trackId));
    const order = new Map(candidates.map((clip, index) => [clip, index]));
    const byStart = [...candidates].sort((a, b) => a.at - b.at);
    const longest = byStart.reduce((most, clip) => Math.max(most, clip.out - clip.in), 0);
    return (caption) => {
        // Clips that start before the caption ends, walked back while one could still reach it.
        let low = 0;
        let high = byStart.length;
        while (low < high) {
            const middle = (low + high) >> 1;
            if (byStart[middle]!.at < caption.end) low = middle + 1;
            else high = middle;
        }
        let best: Clip | undefined;
        let bestOverlap = 0;
        for (let index = low - 1; index >= 0 && byStart[index]!.at + longest > caption.start; index -= 1) {
            const clip = byStart[index]!;
            if (caption.assetId && clip.assetId !== caption.assetId) continue;
            const overlap = Math.min(clipEnd(clip), caption.end) - Math.max(clip.at, caption.start);
            if (overlap <= 0) continue;
            if (overlap > bestOverlap || (overlap === bestOverlap && best && order.get(clip)! < order.get(best)!)) {
                best = clip;
                bestOverlap = overlap;
            }
        }
        return best;
    };
}

/** `timeline` with `clipIds` and `captionIds` moved by `delta` seconds (held to the limits), onto `targetTrackId` when it fits; the same object when nothing changes. */
export function moveSelection(timeline: Timeline, clipIds: readonly string[], captionIds: readonly string[], delta: number, targetTrackId?: string): Timeline {
    const { clips, captions } = partsOf(timeline);
    const movingClips = new Set(clipIds);
    const movingCaptions = new Set(captionIds);
    const moved = clips.filter((clip) => movingClips.has(clip.id));
    const movedCaptions = captions.filter((caption) => movingCaptions.has(caption.id));
    if (moved.length === 0 && movedCaptions.length === 0) return timeline;
    const shift = heldDelta(timeline, moved, movedCaptions, delta);
    const landing = landingTrack(timeline, moved, targetTrackId);
    if (shift === 0 && (!landing || landing === moved[0]?.trackId)) return timeline;

    // New starts of every clip that moves or is pushed.
    const starts = new Map<string, number>();
    const spansByTrack = new Map<string, Span[]>();
    for (const clip of moved) {
        const at = clip.at + shift;
        starts.set(clip.id, at);
        if (clip.enabled === false) continue;
        const trackId = landing ?? clip.trackId;
        const spans = spansByTrack.get(trackId) ?? [];
        spans.push({ start: at, end: at + clip.out - clip.in });
        spansByTrack.set(trackId, spans);
    }
    for (const [trackId, spans] of spansByTrack) {
        const resting = clips.filter((clip) => clip.trackId === trackId && clip.enabled !== false && !movingClips.has(clip.id));
        pushedStarts(resting, spans, starts);
    }

    const nextClips = clips.map((clip) => {
        const at = starts.get(clip.id);
        const trackId = landing && movingClips.has(clip.id) ? landing : clip.trackId;
        return at === undefined && trackId === clip.trackId ? clip : { ...clip, at: at ?? clip.at, trackId };
    });
    const result: Timeline = { ...timeline, clips: nextClips };
    if (timeline.captions) {
        const anchorOf = starts.size > 0 ? captionAnchors(timeline) : () => undefined;
        result.captions = captions.map((caption) => {
            const anchor = anchorOf(caption);
            const anchorStart = anchor && starts.get(anchor.id);
            const by = anchor && anchorStart !== undefined ? anchorStart - anchor.at : movingCaptions.has(caption.id) ? shift : 0;
            return by === 0 ? caption : { ...caption, start: caption.start + by, end: caption.end + by };
        });
    }
    return result;
}
