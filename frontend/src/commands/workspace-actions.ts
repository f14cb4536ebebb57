// Media placed on the timeline from the bin and the player: each a whole new
// timeline committed under its reason, the new clip selected after.
import { appendUnusedAssets, placeAssetClip, type Placement } from "../model/asset-placement";
import { isMotionGraphic } from "../model/asset";
import { projectMedia } from "../model/project";
import type { Timeline } from "../model/timeline";
import { currentProject, selectClip, setNotice, timelineTime } from "../store/app-store";
import { isBusy } from "./run-command";

type CommitTimeline = (timeline: Timeline, reason: string) => Promise<boolean>;

export function createWorkspaceActions(commitTimeline: CommitTimeline) {
    async function commitPlacement(placement: Placement, reason: string): Promise<boolean> {
        if (!placement.ok) {
            setNotice(placement.message);
            return false;
        }
        const committed = await commitTimeline(placement.timeline, reason);
        if (committed && placement.clipId) selectClip(placement.clipId);
        return committed;
    }

    return {
        /** Adds the asset at `at` (the playhead by default), on `trackId` when a lane was chosen. */
        addAssetToTimeline: (assetId: string, at: number = timelineTime(), trackId?: string): Promise<boolean> => {
            const open = currentProject();
            if (!open || isBusy()) return Promise.resolve(false);
            const { assets, timeline } = projectMedia(open);
            const asset = assets.find((candidate) => candidate.id === assetId);
            if (!asset) return Promise.resolve(false);
            const reason = isMotionGraphic(asset) ? "加入 MG 素材" : "添加素材到时间轴";
            return commitPlacement(placeAssetClip(timeline, asset, at, trackId), reason);
        },
        /** Appends every asset that no clip uses, in one commit. */
        addUnusedAssets: (): Promise<boolean> => {
            const open = currentProject();
            if (!open || isBusy()) return Promise.resolve(false);
            const { assets, timeline } = projectMedia(open);
            const appended = appendUnusedAssets(timeline, assets);
            // Nothing unused: no empty step in the history.
            if (appended === timeline) return Promise.resolve(false);
            return commitTimeline(appended, "顺序加入素材");
        },
    };
}
