// Edits of the open project's timeline: a whole new timeline committed under
// its reason, the last step undone, and a motion graphic saved onto it.
import type { Project } from "../model/project";
import { projectMedia } from "../model/project";
import type { Timeline } from "../model/timeline";
import { checkTimeline } from "../model/timeline-check";
import { backToTimeline, seekTo, selectClip } from "../store/app-store";
import { tracedAsync } from "../trace/trace-marks";
import { defineCommand, type CommandContext, type KeyTest } from "./page-command";
import { hasOpenProject, openProject } from "./open-project";

/** The arguments of the `save_graphic` tool the page sends; the project is added. */
export interface GraphicArguments {
    assetId?: string;
    at?: number;
    [member: string]: unknown;
}

export const commitTimeline = defineCommand({
    name: "commitTimeline",
    // The reason is sent as written; the busy pill shows it in the interface language.
    label: { fromCaller: (_timeline: Timeline, reason: string) => reason },
    busy: true,
    enabled: hasOpenProject,
    perform: ({ bridge }: CommandContext, timeline: Timeline, reason: string) => {
        const open = openProject();
        // The store's own limits, told here rather than by a refused call.
        const checked = checkTimeline(timeline, projectMedia(open).assets);
        if (!checked.ok) throw new Error(checked.message);
        return tracedAsync("timeline:commit", () => bridge.setTimeline(open.id, open.revision, checked.timeline, reason));
    },
    after: () => backToTimeline(),
});

/** ⌘Z or Ctrl+Z, without Shift or Alt. */
const isUndoKey: KeyTest = (event) => (event.metaKey || event.ctrlKey) && !event.shiftKey && !event.altKey && event.key.toLowerCase() === "z";

export const undoLast = defineCommand({
    name: "undoLast",
    label: { texts: ["撤销"] },
    busy: true,
    key: isUndoKey,
    enabled: hasOpenProject,
    perform: ({ bridge }: CommandContext) => {
        const open = openProject();
        return bridge.undo(open.id, open.revision);
    },
    after: () => backToTimeline(),
});

export const saveGraphic = defineCommand({
    name: "saveGraphic",
    label: { texts: ["加入模板", "修改模板"], pick: (args: GraphicArguments) => (args.assetId ? "修改模板" : "加入模板") },
    busy: true,
    enabled: hasOpenProject,
    perform: async ({ bridge }: CommandContext, args: GraphicArguments) => {
        const result = await bridge.tool("save_graphic", { ...args, projectId: openProject().id });
        return (result ?? {}) as { project?: Project; clipId?: string };
    },
    projectOf: (answer) => answer.project,
    after: ({ clipId }, args) => {
        if (!clipId) return;
        selectClip(clipId);
        seekTo(args.at ?? 0);
    },
});
