// The limits a timeline must keep before it is sent: the same the project
// store enforces, so that a refused change is told in the page and never sent.
import { z } from "zod";
import { isEngineGraphic, type Asset } from "./asset";
import { maxTimelineSeconds } from "./frames";
import { clipEnd, timelineDuration, type Clip, type Timeline } from "./timeline";

// Rounding slack of clip ends against their media and their neighbours.
const endTolerance = 0.001;
const shortestClip = 0.04;

const id = z.string().min(1).max(80);
const seconds = z.number().finite();

const checkedTrack = z.looseObject({
    id,
    name: z.string().max(80).optional(),
    kind: z.enum(["video", "audio"]),
    enabled: z.boolean(),
    muted: z.boolean(),
    role: z.literal("graphics").optional(),
});

const checkedClip = z.looseObject({
    id,
    assetId: id,
    trackId: id,
    label: z.string().max(120).optional(),
    at: seconds.min(0).max(maxTimelineSeconds),
    in: seconds.min(0),
    out: seconds.gt(0),
    enabled: z.boolean(),
    gain: z.number().min(0).max(1),
    x: z.number().min(-1).max(1),
    y: z.number().min(-1).max(1),
    scale: z.number().min(0.05).max(2),
    fadeIn: z.number().min(0).optional(),
    fadeOut: z.number().min(0).optional(),
});

const checkedCaption = z.looseObject({
    id,
    start: z.number().min(0),
    end: z.number().gt(0),
    text: z.string().max(2000),
    assetId: z.string().optional(),
    trackId: id.optional(),
    highlight: z.boolean().optional(),
    highlights: z.array(z.string().min(1).max(80)).max(20).optional(),
});

// Evenness of the canvas is told by its own text below, so the schema leaves it.
const checkedTimeline = z.looseObject({
    width: z.number().int().min(16).max(4096),
    height: z.number().int().min(16).max(4096),
    fps: z.number().int().min(1).max(60),
    tracks: z.array(checkedTrack).min(1).max(16),
    clips: z.array(checkedClip).max(200),
    captionTrackName: z.string().trim().min(1).max(80).optional(),
    captions: z.array(checkedCaption).max(10000).optional(),
});

/** A timeline that passed `checkTimeline`: every member of the table is present. */
export type CheckedTimeline = z.infer<typeof checkedTimeline> & Timeline;

/** The outcome of `checkTimeline`: the checked copy, or the one message that refuses it. */
export type TimelineCheck = { ok: true; timeline: CheckedTimeline } | { ok: false; message: string };

function schemaMessage(error: z.ZodError): string {
    const issue = error.issues[0];
    if (!issue) return error.message;
    const path = issue.path.map(String).join(".");
    return path ? `${path}: ${issue.message}` : issue.message;
}

function hasDuplicate(ids: readonly string[]): boolean {
    return new Set(ids).size !== ids.length;
}

function clipMessage(clip: Clip, assets: ReadonlyMap<string, Asset>, trackKinds: ReadonlyMap<string, string>): string | undefined {
    const asset = assets.get(clip.assetId);
    const trackKind = trackKinds.get(clip.trackId);
    if (!asset || !trackKind) return "片段引用了不存在的素材或轨道";
    if ((asset.kind === "audio") !== (trackKind === "audio")) return "音频需放到音频轨道，视频和图片需放到视频轨道";
    if (isEngineGraphic(asset) && clip.out > (asset.graphic.duration ?? 0) + endTolerance) return "动画裁剪超出已渲染时长，请先延长动画实例";
    const length = clip.out - clip.in;
    const beyondSource = asset.kind !== "image" && clip.out > (asset.duration ?? 0) + endTolerance;
    if (length < shortestClip || length > maxTimelineSeconds || beyondSource) return "片段入出点超出素材范围";
    return undefined;
}

function overlapMessage(timeline: CheckedTimeline): string | undefined {
    for (const track of timeline.tracks) {
        const ordered = timeline.clips.filter((clip) => clip.trackId === track.id && clip.enabled).sort((a, b) => a.at - b.at);
        for (let index = 1; index < ordered.length; index += 1) {
            if (ordered[index]!.at < clipEnd(ordered[index - 1]!) - endTolerance) return "同一轨道上的片段不能重叠，请放到另一条轨道";
        }
    }
    return undefined;
}

function ruleMessage(timeline: CheckedTimeline, assets: readonly Asset[]): string | undefined {
    if (timeline.width % 2 !== 0 || timeline.height % 2 !== 0) return "画布宽高需为偶数";
    if (timeline.tracks.some((track) => track.role === "graphics" && track.kind !== "video")) return "MG 需使用视频轨道";
    if (hasDuplicate(timeline.tracks.map((track) => track.id)) || hasDuplicate(timeline.clips.map((clip) => clip.id))) return "轨道或片段 ID 重复";
    const assetsById = new Map(assets.map((asset) => [asset.id, asset]));
    const trackKinds = new Map(timeline.tracks.map((track) => [track.id, track.kind]));
    for (const clip of timeline.clips) {
        const message = clipMessage(clip, assetsById, trackKinds);
        if (message) return message;
    }
    const overlap = overlapMessage(timeline);
    if (overlap) return overlap;
    if (timelineDuration(timeline) > maxTimelineSeconds) return "时间轴不能超过 24 小时";
    return undefined;
}

/** Checks `timeline` against `assets`; answers a parsed copy with every fade held to its clip's length, or the first message that refuses it. */
export function checkTimeline(timeline: Timeline, assets: readonly Asset[]): TimelineCheck {
    const parsed = checkedTimeline.safeParse(timeline);
    if (!parsed.success) return { ok: false, message: schemaMessage(parsed.error) };
    const checked = parsed.data as CheckedTimeline;
    for (const clip of checked.clips) {
        const length = Math.max(0, clip.out - clip.in);
        if (clip.fadeIn !== undefined) clip.fadeIn = Math.min(clip.fadeIn, length);
        if (clip.fadeOut !== undefined) clip.fadeOut = Math.min(clip.fadeOut, length);
    }
    const message = ruleMessage(checked, assets);
    return message ? { ok: false, message } : { ok: true, timeline: checked };
}
