// Snapping a dragged time to the points a cut usually aims at.
import { roundToFrame } from "../../../model/frames";
import { clipEnd, type Clip } from "../../../model/timeline";

/** How near, in pixels, a point must lie to catch the time. */
export const snapDistancePixels = 6;

/** 0, the playhead, and both ends of every clip not in `dragged`. */
export function snapPoints(clips: readonly Clip[], playhead: number, dragged: ReadonlySet<string>): number[] {
    const points = [0, playhead];
    for (const clip of clips) if (!dragged.has(clip.id)) points.push(clip.at, clipEnd(clip));
    return points;
}

/** `time` on the frame grid, or the nearest of `points` when it lies within 6 px at `zoom` pixels per second. */
export function snapTime(time: number, points: readonly number[], zoom: number, fps: number): number {
    const rounded = roundToFrame(time, fps);
    let best = rounded;
    let distance = snapDistancePixels / zoom;
    for (const point of points) {
        const away = Math.abs(point - rounded);
        if (away <= distance) {
            best = point;
            distance = away;
        }
    }
    return best;
}
