// Small timelines for the edit tables: a few clips on a few tracks, built in
// one line each.
import type { Asset } from "../../../src/model/asset";
import type { Caption, Clip, Timeline, Track } from "../../../src/model/timeline";

export const assets: Asset[] = [
    { id: "vid", kind: "video", name: "Video", duration: 60 },
    { id: "snd", kind: "audio", name: "Sound", duration: 60 },
    { id: "pic", kind: "image", name: "Picture" },
    { id: "mg", kind: "image", name: "Title", graphic: { engine: "remotion", duration: 4, templateId: "title" } },
];

export const track = (id: string, kind: Track["kind"] = "video", more: Partial<Track> = {}): Track => ({
    id,
    name: id.toUpperCase(),
    kind,
    enabled: true,
    muted: false,
    ...more,
});

/** A clip of `length` seconds at `at`, its source from `sourceIn`. */
export const clip = (id: string, trackId: string, at: number, length: number, more: Partial<Clip> = {}): Clip => {
    const sourceIn = more.in ?? 0;
    return {
        id,
        assetId: trackId.startsWith("a") ? "snd" : "vid",
        trackId,
        label: id,
        at,
        in: sourceIn,
        out: sourceIn + length,
        enabled: true,
        gain: 1,
        x: 0,
        y: 0,
        scale: 1,
        ...more,
    };
};

export const caption = (id: string, start: number, end: number, more: Partial<Caption> = {}): Caption => ({ id, start, end, text: id, ...more });

export const timeline = (tracks: Track[], clips: Clip[], captions?: Caption[]): Timeline => ({
    width: 1920,
    height: 1080,
    fps: 30,
    tracks,
    clips,
    ...(captions ? { captions } : {}),
});

/** Each clip as [id, trackId, at, in, out], rounded to microseconds. */
export const placements = (result: Timeline) =>
    (result.clips ?? []).map((item) => [item.id, item.trackId, ...[item.at, item.in, item.out].map((value) => Math.round(value * 1e6) / 1e6)]);

/** Each caption as [id, start, end], rounded to microseconds. */
export const captionSpans = (result: Timeline) =>
    (result.captions ?? []).map((item) => [item.id, Math.round(item.start * 1e6) / 1e6, Math.round(item.end * 1e6) / 1e6]);
