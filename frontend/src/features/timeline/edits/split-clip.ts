// Splitting the primary clip at the playhead into two that play as one did.
import { roundToFrame, timelineFps } from "../../../model/frames";
import type { Timeline } from "../../../model/timeline";
import { changed, partsOf, refused, type EditResult } from "./edit-result";

// Neither piece may be shorter than this.
const shortestPiece = 0.04;
const slack = 1e-9;

/** Where the split of `clipId` at `time` falls inside the clip, or undefined when a piece would be too short. */
export function splitOffset(timeline: Timeline, clipId: string, time: number): number | undefined {
    const clip = partsOf(timeline).clips.find((candidate) => candidate.id === clipId);
    if (!clip) return undefined;
    const offset = roundToFrame(time, timelineFps(timeline)) - clip.at;
    const rest = clip.out - clip.in - offset;
    return offset < shortestPiece - slack || rest < shortestPiece - slack ? undefined : offset;
}

/** `clipId` cut in two at the frame-rounded `time`; the second piece gets `newId`. */
export function splitClip(timeline: Timeline, clipId: string, time: number, newId: string = crypto.randomUUID()): EditResult {
    const offset = splitOffset(timeline, clipId, time);
    if (offset === undefined) return refused("将播放头移到所选片段内再分割");
    const clips = partsOf(timeline).clips.flatMap((clip) => {
        if (clip.id !== clipId) return [clip];
        const cut = clip.in + offset;
        return [
            { ...clip, out: cut },
            { ...clip, id: newId, at: clip.at + offset, in: cut },
        ];
    });
    return changed({ ...timeline, clips });
}
