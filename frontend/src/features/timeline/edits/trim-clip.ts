// Moving one end of a clip: held by the source, the neighbours on its track
// and the shortest clip.
import { isEngineGraphic, type Asset } from "../../../model/asset";
import { maxTimelineSeconds, minClipLength, roundToFrame, timelineFps } from "../../../model/frames";
import { clipEnd, type Clip, type Timeline } from "../../../model/timeline";
import { changed, partsOf, refused, type EditResult } from "./edit-result";

export type ClipSide = "start" | "end";

const endTolerance = 0.001;

/** Whether `time` lies within `clip`, both ends included. */
export function isWithinClip(clip: Clip, time: number): boolean {
    return time >= clip.at - 1e-9 && time <= clipEnd(clip) + 1e-9;
}

/** The other enabled clips of the clip's track; none for a disabled clip. */
function neighboursOf(timeline: Timeline, clip: Clip): Clip[] {
    if (clip.enabled === false) return [];
    return partsOf(timeline).clips.filter((other) => other.id !== clip.id && other.trackId === clip.trackId && other.enabled !== false);
}

/** The latest end the source of `asset` allows a clip starting at `at` with source start `sourceIn`. */
function sourceLimit(asset: Asset | undefined, at: number, sourceIn: number): number {
    if (isEngineGraphic(asset)) return at + (asset.graphic.duration ?? 0) - sourceIn;
    if (asset?.kind === "image") return maxTimelineSeconds;
    return at + (asset?.duration ?? 0) - sourceIn;
}

const held = (value: number, lowest: number, highest: number) => Math.min(Math.max(value, lowest), highest);

/** The clip with its `side` moved to the frame-rounded `time`, within its limits. */
export function trimmedClip(timeline: Timeline, clip: Clip, asset: Asset | undefined, side: ClipSide, time: number): Clip {
    const fps = timelineFps(timeline);
    const shortest = minClipLength(fps);
    const wanted = roundToFrame(time, fps);
    const end = clipEnd(clip);
    const neighbours = neighboursOf(timeline, clip);
    if (side === "start") {
        const before = neighbours.filter((other) => other.at < clip.at).map(clipEnd);
        const lowest = Math.max(0, clip.at - clip.in, ...before);
        const at = held(wanted, lowest, end - shortest);
        return { ...clip, at, in: Math.max(0, clip.in + at - clip.at) };
    }
    const after = neighbours.filter((other) => other.at >= end - endTolerance).map((other) => other.at);
    const highest = Math.min(maxTimelineSeconds, ...after, sourceLimit(asset, clip.at, clip.in));
    const newEnd = held(wanted, clip.at + shortest, highest);
    return { ...clip, out: clip.in + newEnd - clip.at };
}

/** `clip` trimmed on `side` to `time`, which must lie within the clip; the same timeline when the clip stays as it was. */
export function trimClipEdge(timeline: Timeline, clip: Clip, asset: Asset | undefined, side: ClipSide, time: number): EditResult {
    if (!isWithinClip(clip, time)) return refused("将播放头移到所选片段内再裁剪");
    const trimmed = trimmedClip(timeline, clip, asset, side, time);
    if (trimmed.at === clip.at && trimmed.in === clip.in && trimmed.out === clip.out) return changed(timeline);
    return changed({ ...timeline, clips: partsOf(timeline).clips.map((other) => (other.id === clip.id ? trimmed : other)) });
}
