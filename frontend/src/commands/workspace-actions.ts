// Media placed on the timeline from the bin and the player: each a whole new
// timeline committed under its reason, the new clip selected after.
import { appendUnusedAssets, placeAssetClip, type Placement } from "../model/asset-placement";
import { isMotionGraphic } from "../model/asset";
import { projectMedia } from "../model/project";
import { selectClip, setNotice, timelineTime } from "../store/app-store";
import { notDone, defineCommand, type CommandContext } from "./page-command";
import { hasOpenProject, openProject } from "./open-project";
import { isBusy } from "./run-command";
import { commitTimeline } from "./timeline-commands";

const idleWithProject = () => hasOpenProject() && !isBusy();

async function commitPlacement(context: CommandContext, placement: Placement, reason: string) {
    if (!placement.ok) {
        setNotice(placement.message);
        return notDone;
    }
    const committed = await context.run(commitTimeline, placement.timeline, reason);
    if (!committed) return notDone;
    if (placement.clipId) selectClip(placement.clipId);
}

/** Adds the asset at `at` (the playhead by default), on `trackId` when a lane was chosen. */
export const addAssetToTimeline = defineCommand({
    name: "addAssetToTimeline",
    enabled: idleWithProject,
    perform: (context: CommandContext, assetId: string, at: number = timelineTime(), trackId?: string) => {
        const { assets, timeline } = projectMedia(openProject());
        const asset = assets.find((candidate) => candidate.id === assetId);
        if (!asset) return notDone;
        const reason = isMotionGraphic(asset) ? "加入 MG 素材" : "添加素材到时间轴";
        return commitPlacement(context, placeAssetClip(timeline, asset, at, trackId), reason);
    },
});

/** Appends every asset that no clip uses, in one commit. */
export const addUnusedAssets = defineCommand({
    name: "addUnusedAssets",
    enabled: idleWithProject,
    perform: async (context: CommandContext) => {
        const { assets, timeline } = projectMedia(openProject());
        const appended = appendUnusedAssets(timeline, assets);
        // Nothing unused: no empty step in the history.
        if (appended === timeline) return notDone;
        return (await context.run(commitTimeline, appended, "顺序加入素材")) ? undefined : notDone;
    },
});
