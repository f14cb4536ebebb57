// A project document as every operation that reads or changes one returns it,
// and the rule by which a held copy is kept: a copy is replaced only by one
// with the same or a higher revision.
import { z } from "zod";
import { assetSchema, type Asset } from "./asset";
import { emptyTimeline, timelineSchema, type Clip, type Timeline } from "./timeline";

/** The one medium and its kept segments of a project made before timelines existed. */
const legacyMediaSchema = z.looseObject({
    path: z.string().optional(),
    width: z.number().optional(),
    height: z.number().optional(),
    fps: z.number().optional(),
});
const legacySegmentSchema = z.looseObject({
    id: z.string(),
    // A clip without a label gives a segment whose label is null.
    label: z.string().nullish(),
    start: z.number(),
    end: z.number(),
    enabled: z.boolean().optional(),
});

export const projectSchema = z.looseObject({
    id: z.string(),
    name: z.string(),
    revision: z.number(),
    renderRevision: z.number().optional(),
    updatedAt: z.string().optional(),
    history: z.array(z.unknown()).optional(),
    /** In place of the history, in the poll's answers and in the copies the page holds. */
    canUndo: z.boolean().optional(),
    assets: z.array(assetSchema).optional(),
    timeline: timelineSchema.optional(),
    media: legacyMediaSchema.optional(),
    segments: z.array(legacySegmentSchema).optional(),
});

export type Project = z.infer<typeof projectSchema>;

/** Whether the project has a step to undo. */
export function projectCanUndo(project: Project): boolean {
    return project.canUndo ?? (project.history?.length ?? 0) > 0;
}

/** The copy the page holds: the undo history, often most of a document, only as whether it has a step. */
export function heldCopy(project: Project): Project {
    if (project.history === undefined) return project;
    const { history: _history, ...rest } = project;
    return { ...rest, canUndo: projectCanUndo(project) };
}

/** Whether `candidate` may replace `held`: it is not older. */
export function isNotOlder(candidate: Project, held: Project | undefined): boolean {
    return !held || candidate.revision >= held.revision;
}

/** The revision that a finished export of `project` is compared with. */
export function renderRevisionOf(project: Project): number {
    return project.renderRevision ?? project.revision;
}

const clampedFps = (fps: number | undefined) => (fps === undefined ? 30 : Math.min(60, Math.max(1, Math.round(fps))));

/** The assets and timeline of a project, also of an older single-source one (its medium and segments). */
export function projectMedia(project: Project): { assets: Asset[]; timeline: Timeline } {
    if (project.assets && project.timeline) return { assets: project.assets, timeline: project.timeline };
    const media = project.media;
    const assets: Asset[] = media?.path ? [{ ...media, id: "source", kind: "video" }] : [];
    const timeline = emptyTimeline();
    timeline.width = Math.max(16, media?.width ?? 1920);
    timeline.height = Math.max(16, media?.height ?? 1080);
    timeline.fps = clampedFps(media?.fps);
    let at = 0;
    const clips: Clip[] = [];
    for (const segment of project.segments ?? []) {
        if (segment.enabled === false) continue;
        clips.push({
            id: segment.id,
            assetId: "source",
            trackId: "v1",
            label: segment.label ?? "",
            at,
            in: segment.start,
            out: segment.end,
            enabled: true,
            gain: 1,
            x: 0,
            y: 0,
            scale: 1,
        });
        at += segment.end - segment.start;
    }
    timeline.clips = clips;
    return { assets, timeline };
}
