// What the player plays: a catalogue template's demonstration, one asset on
// its own as a pseudo track with one clip, or the project's timeline.
import { findTemplate, type MotionTemplate } from "../../model/motion-catalogue";
import { isMotionGraphic, type Asset } from "../../model/asset";
import { timelineFps } from "../../model/frames";
import { projectMedia, type Project } from "../../model/project";
import { timelineDuration, type Caption, type Clip, type Track } from "../../model/timeline";
import type { PlayerPreview } from "../../store/app-store";

export interface PlaySource {
    mode: "template" | "asset" | "timeline";
    length: number;
    width: number;
    height: number;
    fps: number;
    tracks: readonly Track[];
    clips: readonly Clip[];
    assets: readonly Asset[];
    captions: readonly Caption[];
    template?: MotionTemplate;
    /** The asset previewed on its own. */
    asset?: Asset;
}

const noCaptions: readonly Caption[] = [];

/** How long an asset plays on its own: a still picture 5 s (a motion graphic its duration), else the file's duration. */
export function assetLength(asset: Asset): number {
    if (asset.kind === "image") return asset.graphic?.duration ?? 5;
    return asset.duration ?? 0;
}

export function playSource(project: Project | undefined, preview: PlayerPreview): PlaySource | undefined {
    if (!project) return undefined;
    const { assets, timeline } = projectMedia(project);
    const base = { width: timeline.width ?? 1920, height: timeline.height ?? 1080, fps: timelineFps(timeline), assets, captions: noCaptions };
    if (preview.templateId) {
        const template = findTemplate(preview.templateId);
        if (!template.ok) return undefined;
        return { ...base, mode: "template", length: template.value.duration, tracks: [], clips: [], template: template.value };
    }
    const asset = preview.assetId ? assets.find((candidate) => candidate.id === preview.assetId) : undefined;
    if (asset) {
        const length = assetLength(asset);
        const track: Track = { id: "source-track", name: "", kind: asset.kind === "audio" ? "audio" : "video", enabled: true, muted: false };
        const clip: Clip = { id: "source-clip", assetId: asset.id, trackId: track.id, at: 0, in: 0, out: length, enabled: true, gain: 1, x: 0, y: 0, scale: 1 };
        const sized = asset.kind !== "audio" && asset.width && asset.height ? { width: asset.width, height: asset.height } : {};
        const fps = isMotionGraphic(asset) ? (asset.graphic.fps ?? base.fps) : base.fps;
        return { ...base, ...sized, fps, mode: "asset", length, tracks: [track], clips: [clip], asset };
    }
    return {
        ...base,
        mode: "timeline",
        length: timelineDuration(timeline),
        tracks: timeline.tracks ?? [],
        clips: timeline.clips ?? [],
        captions: timeline.captions ?? noCaptions,
    };
}
