// What the lanes draw while a drag preview differs from the timeline it
// started from: blocks keep the place, width and title they had at the
// press and are shifted by a transform, so a pointer move rewrites only the
// shifts. A block whose track or length changed is drawn from the preview.
import type { Caption, Clip, Timeline } from "../../../model/timeline";
import { captionAnchors } from "./move-selection";

export interface DrawnClip {
    clip: Clip;
    /** Seconds to shift the block by. */
    shift: number;
}

export interface DrawnCaption {
    caption: Caption;
    shift: number;
}

/**
 * The style of a block a drag shifts by `pixels`: on a layer of its own while
 * it moves, so that a frame moves the layer instead of painting the block.
 */
export const shifted = (pixels: number) => (pixels ? { transform: `translateX(${pixels}px)`, willChange: "transform" } : {});

/** The clips to draw: `preview` laid over `base` where only its start changed. */
export function drawnClips(base: Timeline, preview: Timeline): DrawnClip[] {
    const clips = preview.clips ?? [];
    if (base === preview) return clips.map((clip) => ({ clip, shift: 0 }));
    const before = new Map((base.clips ?? []).map((clip) => [clip.id, clip]));
    return clips.map((clip) => {
        const held = before.get(clip.id);
        const sameBlock = held !== undefined && held.trackId === clip.trackId && held.in === clip.in && held.out === clip.out;
        return sameBlock ? { clip: held, shift: clip.at - held.at } : { clip, shift: 0 };
    });
}

/** The captions to draw, likewise: a move shifts captions without changing their order or length. */
/** Lengths and shifts taken back from moved times differ in their last bits. */
const slack = 1e-9;

export function drawnCaptions(base: Timeline, preview: Timeline): DrawnCaption[] {
    const captions = preview.captions ?? [];
    const held = base.captions ?? [];
    const aligned = base !== preview && held.length === captions.length;
    return captions.map((caption, index) => {
        const from = aligned ? held[index]! : caption;
        const sameBlock = from.id === caption.id && Math.abs(from.end - from.start - (caption.end - caption.start)) < slack && from.text === caption.text;
        return sameBlock ? { caption: from, shift: caption.start - from.start } : { caption, shift: 0 };
    });
}

/** A run of captions drawn under one transform. */
export interface CaptionGroup {
    key: string;
    captions: Caption[];
    shift: number;
}

const anchorsByTimeline = new WeakMap<Timeline, string[]>();

/** For each caption of `timeline`, the id of the clip it follows in a move ("" for none); kept per timeline. */
export function captionAnchorIds(timeline: Timeline): string[] {
    let ids = anchorsByTimeline.get(timeline);
    if (!ids) {
        const anchorOf = captionAnchors(timeline);
        ids = (timeline.captions ?? []).map((caption) => anchorOf(caption)?.id ?? "");
        anchorsByTimeline.set(timeline, ids);
    }
    return ids;
}

/**
 * Captions in runs that follow the same clip and share a shift, each keyed by
 * its first caption: a move changes the shifts of a few runs, and the runs
 * themselves stay from one move to the next.
 */
export function captionGroups(drawn: readonly DrawnCaption[], anchorIds: readonly string[]): CaptionGroup[] {
    const groups: CaptionGroup[] = [];
    let current: CaptionGroup | undefined;
    let anchor: string | undefined;
    drawn.forEach(({ caption, shift }, index) => {
        const next = anchorIds[index] ?? "";
        if (!current || Math.abs(current.shift - shift) > slack || anchor !== next) {
            current = { key: caption.id, captions: [], shift };
            groups.push(current);
        }
        anchor = next;
        current.captions.push(caption);
    });
    return groups;
}
