// What the template editor decides without drawing anything: the shortest
// duration the clips allow, whether the form may be saved, the request a
// save sends and the decimals a typed number asks for.
import { isMotionGraphic, type Asset } from "../../model/asset";
import { customSceneId } from "../../model/motion-catalogue";
import { templateParams, type MotionParams } from "../../model/motion-params";
import type { Project } from "../../model/project";
import { projectMedia } from "../../model/project";
import { checkSceneDuration } from "../../model/scene-rules";
import type { Timeline } from "../../model/timeline";

export const longestGraphic = 60;

export type SaveTarget = "timeline" | "assets";

/** The shortest duration an edited asset may take: the most of it that a clip uses, at least 0.1 s. */
export function shortestDuration(timeline: Timeline, assetId: string | undefined): number {
    const used = (timeline.clips ?? []).filter((clip) => assetId !== undefined && clip.assetId === assetId).map((clip) => clip.out);
    return Math.max(0.1, ...used);
}

/** The failure of the parameters (or of a custom scene under `duration`), else "". */
export function parameterError(templateId: string, params: MotionParams, duration: number): string {
    const checked = templateParams(templateId, params);
    if (!checked.ok) return checked.message;
    if (templateId === customSceneId && checked.value.scene) {
        const timed = checkSceneDuration(checked.value.scene, duration);
        if (!timed.ok) return timed.message;
    }
    return "";
}

/** Whether `duration` is a length the instance may take. */
export function durationFits(duration: number, shortest: number): boolean {
    return Number.isFinite(duration) && duration >= shortest && duration <= longestGraphic;
}

/** Decimals after typing `typed` into the number: the larger of those held and those typed, at most 3. */
export function decimalsAfterTyping(held: number, typed: string): number {
    const fraction = typed.split(".")[1] ?? "";
    return Math.min(3, Math.max(held, fraction.replace(/\D.*$/, "").length));
}

interface SaveRequestParts {
    templateId: string;
    params: MotionParams;
    revision: number;
    duration: number;
    asset?: Asset;
    target: SaveTarget;
    at: number;
}

/** The arguments of one save: an edit names its asset, a new instance its place. */
export function saveRequest({ templateId, params, revision, duration, asset, target, at }: SaveRequestParts) {
    return {
        template: templateId,
        params,
        expectedRevision: revision,
        operationId: crypto.randomUUID(),
        duration,
        deferRender: true,
        insert: !asset && target === "timeline",
        ...(asset ? { assetId: asset.id } : { at }),
    };
}

/** The project's pictures that are not motion graphics: what image fields may name and previews show. */
export function projectPictures(project: Project): Asset[] {
    return projectMedia(project).assets.filter((asset) => asset.kind === "image" && !isMotionGraphic(asset));
}
