// What the player shows at a time: which clips are live or waiting, whether
// one continuous element can play the whole timeline, where a layer sits and
// how opaque it is, and which captions show. Pure functions, run on every
// animation frame while playing.
import { clipEnd, type Caption, type Clip, type Track } from "./timeline";
import type { Asset } from "./asset";

/** Clips that start within this many seconds are loaded hidden beforehand. */
export const standbySeconds = 3;

/** The time a frame shows: the last frame's once the time has reached a non-zero length. */
export function frameTime(time: number, length: number, fps: number): number {
    return length > 0 && time >= length ? Math.max(0, length - 1 / fps) : time;
}

export interface ActiveLayer {
    clip: Clip;
    track: Track;
    /** Shown now; otherwise loaded, hidden and paused. */
    live: boolean;
}

/** The enabled clips on enabled tracks that play at `time` or start within the standby window, in track order. */
export function activeLayers(tracks: readonly Track[], clips: readonly Clip[], time: number): ActiveLayer[] {
    const layers: ActiveLayer[] = [];
    for (const track of tracks) {
        if (track.enabled === false) continue;
        for (const clip of clips) {
            if (clip.trackId !== track.id || clip.enabled === false) continue;
            const end = clipEnd(clip);
            if (clip.at <= time && time < end) layers.push({ clip, track, live: true });
            else if (clip.at > time && clip.at - time <= standbySeconds) layers.push({ clip, track, live: false });
        }
    }
    return layers;
}

/** The video asset that every enabled clip of the one enabled video track uses, when there is exactly one such track and asset. */
export function singleSourceAsset(tracks: readonly Track[], clips: readonly Clip[], assets: readonly Asset[]): Asset | undefined {
    const videoTracks = tracks.filter((track) => track.enabled !== false && track.kind === "video");
    if (videoTracks.length !== 1) return undefined;
    const used = clips.filter((clip) => clip.trackId === videoTracks[0].id && clip.enabled !== false);
    if (used.length === 0 || used.some((clip) => clip.assetId !== used[0].assetId)) return undefined;
    const asset = assets.find((candidate) => candidate.id === used[0].assetId);
    return asset?.kind === "video" && asset.graphic === undefined ? asset : undefined;
}

/** The clip-local media time at timeline `time`, held to [in, out − margin]. */
export function clipLocalTime(clip: Clip, time: number, margin: number): number {
    return Math.min(Math.max(clip.in, clip.in + time - clip.at), Math.max(clip.in, clip.out - margin));
}

/** Opacity of a layer at `time`: the fade-in and fade-out ramps, a missing or zero fade counting as none. */
export function layerOpacity(clip: Clip, time: number): number {
    const elapsed = time - clip.at;
    const remaining = clipEnd(clip) - time;
    const rampIn = clip.fadeIn ? elapsed / clip.fadeIn : 1;
    const rampOut = clip.fadeOut ? remaining / clip.fadeOut : 1;
    return Math.max(0, Math.min(1, rampIn, rampOut));
}

export interface LayerBox {
    left: string;
    top: string;
    width: string;
    height: string;
}

/** A layer's place on the canvas in percent: scaled about the centre, moved by x and y. */
export function layerBox(clip: Clip): LayerBox {
    const scale = clip.scale ?? 1;
    const offset = (1 - scale) / 2;
    const percent = (value: number) => `${value * 100}%`;
    return { left: percent(offset + (clip.x ?? 0)), top: percent(offset + (clip.y ?? 0)), width: percent(scale), height: percent(scale) };
}

/** The captions that show at `time`. */
export function captionsAt(source: { captions?: readonly Caption[] }, time: number): Caption[] {
    return (source.captions ?? []).filter((caption) => caption.start <= time && time < caption.end);
}

/** One tick of the playback clock: the element's time when it plays normally, else the held time plus the elapsed seconds; stops at the length. */
export function clockStep(held: number, elapsed: number, fromElement: number | undefined, length: number): { time: number; playing: boolean } {
    const time = fromElement ?? held + elapsed;
    return time >= length ? { time: length, playing: false } : { time, playing: true };
}
