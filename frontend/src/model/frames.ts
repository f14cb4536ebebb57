// The frame grid of a timeline: times the editor writes lie on it.

/** The longest a timeline, a clip's start or a clip's length may be, in seconds. */
export const maxTimelineSeconds = 86400;

/** `time` on the nearest frame of a `fps` grid. */
export function roundToFrame(time: number, fps: number): number {
    return Math.round(time * fps) / fps;
}

/** The shortest clip the editor makes: 0.04 s rounded up to whole frames. */
export function minClipLength(fps: number): number {
    return Math.ceil(0.04 * fps) / fps;
}

/** The frame rate of `timeline`, 30 when it names none. */
export function timelineFps(timeline: { fps?: number }): number {
    return timeline.fps ?? 30;
}
