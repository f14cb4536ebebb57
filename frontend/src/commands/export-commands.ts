// The top bar's and the job card's work: an export started, a job
// cancelled, a file or the project's folder shown in the file manager.
import type { ExportRange } from "../bridge/operations";
import { defineCommand, type CommandContext } from "./page-command";
import { hasOpenProject, openProject } from "./open-project";

export const startExport = defineCommand({
    name: "startExport",
    label: { texts: ["创建导出", "导出选区"], pick: (range?: ExportRange) => (range ? "导出选区" : "创建导出") },
    busy: true,
    enabled: hasOpenProject,
    // The job shows up through polling.
    perform: async ({ bridge }: CommandContext, range?: ExportRange) => {
        await bridge.exportVideo(openProject().id, range);
    },
});

/** What a cancel button is labelled by the job it cancels. */
export type CancelLabel = "取消导出" | "取消动画渲染" | "停止转录";

export const cancelJob = defineCommand({
    name: "cancelJob",
    label: { texts: ["取消导出", "取消动画渲染", "停止转录"], pick: (label: CancelLabel) => label },
    busy: true,
    perform: async ({ bridge }: CommandContext, _label: CancelLabel, jobId: string) => {
        await bridge.cancelJob(jobId);
    },
});

/** What a reveal button is labelled by the export it shows. */
export type RevealLabel = "打开文件位置" | "打开旧版文件位置";

export const reveal = defineCommand({
    name: "reveal",
    label: { texts: ["打开文件位置", "打开旧版文件位置"], pick: (label: RevealLabel) => label },
    busy: true,
    perform: async ({ bridge }: CommandContext, _label: RevealLabel, path: string) => {
        await bridge.reveal(path);
    },
});

export const openProjectFolder = defineCommand({
    name: "openProjectFolder",
    label: { texts: ["打开项目文件夹"] },
    busy: true,
    enabled: hasOpenProject,
    perform: async ({ bridge }: CommandContext) => {
        await bridge.openProjectFolder(openProject().id);
    },
});
