// Requests that other screens put into the composer on the user's behalf:
// refining a finished animation and creating a new one.
import { isMotionGraphic } from "../../model/asset";
import type { GraphicContext } from "../../model/chat";
import type { Project } from "../../model/project";
import { projectMedia } from "../../model/project";

export const createAnimationRequest = "根据当前项目创建一个 MG 动画，先和我确认内容与样式。";

/** The composer's text for refining an animation, with its name as {0}. */
export const refineRequestText = "继续完善动画「{0}」：";

export interface RefineRequest {
    name: string;
    graphic: GraphicContext;
}

/** What refining `assetId` puts into the composer; none unless it is an animation of the project. */
export function refineRequest(project: Project, assetId: string): RefineRequest | undefined {
    const { assets, timeline } = projectMedia(project);
    const asset = assets.find((candidate) => candidate.id === assetId);
    if (!isMotionGraphic(asset)) return undefined;
    // The animation is refined where it plays first, or from the start when it is not on the timeline.
    const starts = (timeline.clips ?? []).filter((clip) => clip.assetId === asset.id).map((clip) => clip.at);
    return {
        name: asset.name ?? "",
        graphic: {
            projectId: project.id,
            templateId: asset.graphic.templateId,
            assetId: asset.id,
            at: starts.length > 0 ? Math.min(...starts) : 0,
            duration: asset.graphic.duration ?? 5,
            contentPatch: {},
        },
    };
}
