// The in and out marks and what they cut: the kept range or an export.
import { minClipLength, roundToFrame } from "../../../model/frames";
import { clipEnd, type Timeline } from "../../../model/timeline";
import { changed, partsOf, refused, type EditResult } from "./edit-result";

export interface Marks {
    in?: number;
    out?: number;
}

const held = (time: number, duration: number) => Math.min(Math.max(time, 0), duration);

/** The marks with `which` set to the frame-rounded playhead; a mark it passes is cleared. */
export function setMark(marks: Marks, which: "in" | "out", playhead: number, duration: number, fps: number): Marks {
    const time = held(roundToFrame(playhead, fps), duration);
    if (which === "in") return { in: time, out: marks.out !== undefined && time >= marks.out ? undefined : marks.out };
    return { in: marks.in !== undefined && time <= marks.in ? undefined : marks.in, out: time };
}

/** The marks held to a shorter `duration`; the same object when they fit. */
export function marksWithin(marks: Marks, duration: number): Marks {
    const fits = (mark: number | undefined) => mark === undefined || mark <= duration;
    if (fits(marks.in) && fits(marks.out)) return marks;
    return { in: marks.in === undefined ? undefined : held(marks.in, duration), out: marks.out === undefined ? undefined : held(marks.out, duration) };
}

/** The range the marks select: in (0 when empty) to out (the duration when empty), and whether it is long enough to use. */
export function effectiveRange(marks: Marks, duration: number, fps: number) {
    const range = { in: marks.in ?? 0, out: marks.out ?? duration };
    return { ...range, usable: range.out - range.in >= minClipLength(fps) - 1e-9 };
}

// A piece of a clip shorter than this is dropped.
const shortestPiece = 0.04;

/** Every clip cut to [start, end] and moved earlier by `start`; captions stay as they are. */
export function keepRange(timeline: Timeline, start: number, end: number): EditResult {
    const clips = partsOf(timeline).clips.flatMap((clip) => {
        const from = Math.max(start, clip.at);
        const to = Math.min(end, clipEnd(clip));
        if (to - from < shortestPiece) return [];
        const sourceIn = clip.in + from - clip.at;
        return [{ ...clip, at: from - start, in: sourceIn, out: sourceIn + to - from }];
    });
    if (clips.length === 0) return refused("选区内没有可保留的片段");
    return changed({ ...timeline, clips });
}
