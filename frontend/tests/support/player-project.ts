// Projects for the player and transcript tests, over the media of ./player-media.
import { playerProjectId } from "./player-media";

export interface ClipSpec {
    id: string;
    assetId: string;
    trackId: string;
    at: number;
    in: number;
    out: number;
    fadeIn?: number;
    fadeOut?: number;
    scale?: number;
    x?: number;
    y?: number;
}

export const playerAssets = [
    { id: "talk", kind: "video", name: "Interview take", duration: 8, width: 320, height: 180, hasAudio: true, path: "/media/talk.mp4" },
    { id: "broll", kind: "video", name: "Colour bars", duration: 4, width: 320, height: 180, hasAudio: true, path: "/media/broll.mp4" },
    { id: "pier", kind: "video", name: "Pier at noon", duration: 4, width: 320, height: 240, hasAudio: true, path: "/media/pier.mp4" },
    { id: "broken", kind: "video", name: "Damaged card 07", duration: 5, width: 320, height: 180, hasAudio: true, path: "/media/broken.mov" },
    {
        id: "title",
        kind: "image",
        name: "Opening title",
        width: 1920,
        height: 1080,
        path: "/project/generated/motion-1/thumbnail.png",
        graphic: { engine: "remotion", templateId: "motion-elastic", duration: 6, fps: 30, params: { text: "Harbour stories", subtitle: "Episode one" } },
    },
];

const tracks = [
    { id: "v1", name: "V1", kind: "video", enabled: true, muted: false },
    { id: "v2", name: "V2", kind: "video", enabled: true, muted: false },
    { id: "a1", name: "A1", kind: "audio", enabled: true, muted: false },
    { id: "mg1", name: "MG 1", kind: "video", role: "graphics", enabled: true, muted: true },
];

/** A 320 × 180, 30 fps project with `clips`; tracks without clips are left out, so one video track stays one. */
export function playerProject(clips: ClipSpec[], extra: Record<string, unknown> = {}, revision = 3) {
    const used = new Set(clips.map((clip) => clip.trackId));
    return {
        id: playerProjectId,
        name: "Harbour film",
        revision,
        renderRevision: revision,
        assets: playerAssets,
        timeline: {
            width: 320,
            height: 180,
            fps: 30,
            tracks: tracks.filter((track) => used.has(track.id)),
            clips: clips.map((clip) => ({ enabled: true, gain: 1, x: 0, y: 0, scale: 1, label: clip.id, ...clip })),
            ...extra,
        },
    };
}
