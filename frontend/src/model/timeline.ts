// The timeline as the page reads and writes it: tracks, clips on them and the
// captions. Unknown members are kept, so that what the editor sends back
// holds every field it did not touch.
import { z } from "zod";

export const trackSchema = z.looseObject({
    id: z.string(),
    name: z.string().optional(),
    kind: z.enum(["video", "audio"]),
    enabled: z.boolean().optional(),
    muted: z.boolean().optional(),
    role: z.literal("graphics").optional(),
});

export const clipSchema = z.looseObject({
    id: z.string(),
    assetId: z.string(),
    trackId: z.string(),
    // Clips made from segments carry a null label where the segment had none; read as no label.
    label: z
        .string()
        .nullish()
        .transform((label) => label ?? undefined)
        .optional(),
    at: z.number(),
    in: z.number(),
    out: z.number(),
    enabled: z.boolean().optional(),
    gain: z.number().optional(),
    x: z.number().optional(),
    y: z.number().optional(),
    scale: z.number().optional(),
    fadeIn: z.number().optional(),
    fadeOut: z.number().optional(),
});

export const captionSchema = z.looseObject({
    id: z.string(),
    start: z.number(),
    end: z.number(),
    text: z.string(),
    assetId: z.string().optional(),
    trackId: z.string().optional(),
    highlight: z.boolean().optional(),
    highlights: z.array(z.string()).optional(),
});

export const timelineSchema = z.looseObject({
    width: z.number().optional(),
    height: z.number().optional(),
    fps: z.number().optional(),
    tracks: z.array(trackSchema).optional(),
    clips: z.array(clipSchema).optional(),
    captionTrackName: z.string().optional(),
    captions: z.array(captionSchema).optional(),
});

export type Track = z.infer<typeof trackSchema>;
export type TrackKind = Track["kind"];
export type Clip = z.infer<typeof clipSchema>;
export type Caption = z.infer<typeof captionSchema>;
export type Timeline = z.infer<typeof timelineSchema>;

/** A new project's timeline: 1080p at 30 fps, one video and one audio track, no clips. */
export function emptyTimeline(): Timeline {
    return {
        width: 1920,
        height: 1080,
        fps: 30,
        tracks: [
            { id: "v1", name: "V1", kind: "video", enabled: true, muted: false },
            { id: "a1", name: "A1", kind: "audio", enabled: true, muted: false },
        ],
        clips: [],
    };
}

/** Where `clip` ends on the timeline. */
export function clipEnd(clip: Clip): number {
    return clip.at + clip.out - clip.in;
}

/** The length of a timeline: where its last enabled clip on an enabled track ends, 0 without one. */
export function timelineDuration(timeline: Timeline | undefined): number {
    const { tracks = [], clips = [] } = timeline ?? {};
    const enabledTracks = new Set(tracks.filter((track) => track.enabled !== false).map((track) => track.id));
    let end = 0;
    for (const clip of clips) {
        if (clip.enabled === false || !enabledTracks.has(clip.trackId)) continue;
        end = Math.max(end, clipEnd(clip));
    }
    return end;
}
