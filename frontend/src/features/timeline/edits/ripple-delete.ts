// Removing clips and captions and closing the gaps they leave on every
// track; motion graphics and graphics tracks leave no gap to close.
import { isMotionGraphic, type Asset } from "../../../model/asset";
import { clipEnd, type Caption, type Timeline } from "../../../model/timeline";
import { partsOf } from "./edit-result";

const slack = 1e-9;

interface Span {
    start: number;
    end: number;
}

function mergedSpans(spans: Span[]): Span[] {
    const merged: Span[] = [];
    for (const span of [...spans].sort((a, b) => a.start - b.start)) {
        const last = merged[merged.length - 1];
        if (last && span.start <= last.end + slack) last.end = Math.max(last.end, span.end);
        else merged.push({ ...span });
    }
    return merged;
}

/** How far a time moves earlier: the total length of the spans ending at or before it. */
function shiftFinder(spans: Span[]): (time: number) => number {
    const ends = spans.map((span) => span.end);
    const totals: number[] = [0];
    for (const span of spans) totals.push(totals[totals.length - 1]! + span.end - span.start);
    return (time) => {
        let low = 0;
        let high = ends.length;
        while (low < high) {
            const middle = (low + high) >> 1;
            if (ends[middle]! <= time + slack) low = middle + 1;
            else high = middle;
        }
        return totals[low]!;
    };
}

/** Whether [start, end) overlaps one of the sorted, disjoint `spans`. */
function overlapFinder(spans: Span[]): (start: number, end: number) => boolean {
    return (start, end) => {
        let low = 0;
        let high = spans.length;
        // The first span that ends after `start`.
        while (low < high) {
            const middle = (low + high) >> 1;
            if (spans[middle]!.end <= start + slack) low = middle + 1;
            else high = middle;
        }
        const span = spans[low];
        return span !== undefined && span.start < end - slack;
    };
}

/** The number of clips and captions `rippleDelete` removes, for its reason. */
export function rippleDeleteReason(removed: number): string {
    return `删除 ${removed} 个素材`;
}

/** `timeline` without `clipIds` and `captionIds`, later material pulled into the gaps of the removed clips. */
export function rippleDelete(timeline: Timeline, clipIds: readonly string[], assets: readonly Asset[], captionIds: readonly string[] = []): Timeline {
    const { tracks, clips, captions } = partsOf(timeline);
    const removing = new Set(clipIds);
    const graphicsTracks = new Set(tracks.filter((track) => track.role === "graphics").map((track) => track.id));
    const assetsById = new Map(assets.map((asset) => [asset.id, asset]));
    const gaps = clips
        .filter((clip) => removing.has(clip.id) && !graphicsTracks.has(clip.trackId) && !isMotionGraphic(assetsById.get(clip.assetId)))
        .map((clip) => ({ start: clip.at, end: clipEnd(clip) }));
    const spans = mergedSpans(gaps);
    const shift = shiftFinder(spans);
    const overlaps = overlapFinder(spans);

    const kept = clips.filter((clip) => !removing.has(clip.id));
    const nextClips = spans.length === 0 ? kept : kept.map((clip) => (shift(clip.at) ? { ...clip, at: clip.at - shift(clip.at) } : clip));
    const result: Timeline = { ...timeline, clips: nextClips };
    if (timeline.captions) {
        const removingCaptions = new Set(captionIds);
        const nextCaptions: Caption[] = [];
        for (const caption of captions) {
            if (removingCaptions.has(caption.id) || overlaps(caption.start, caption.end)) continue;
            const before = shift(caption.start);
            const after = shift(caption.end);
            nextCaptions.push(before || after ? { ...caption, start: caption.start - before, end: caption.end - after } : caption);
        }
        result.captions = nextCaptions;
    }
    return result;
}
