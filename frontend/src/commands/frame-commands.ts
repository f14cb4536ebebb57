// The named edits of the frame, for buttons, keys and the agent's proposals
// alike. Each reads the newest state from the store when it runs.
import type { Bridge } from "../bridge/bridge";
import type { ExportRange } from "../bridge/operations";
import { translate } from "../language/language";
import { projectMedia, type Project } from "../model/project";
import type { Timeline } from "../model/timeline";
import { checkTimeline } from "../model/timeline-check";
import { tracedAsync } from "../trace/trace-marks";
import {
    adopt,
    appStore,
    backToTimeline,
    changePanels,
    currentProject,
    dismissJob,
    markPreviewReady,
    playFrom,
    previewAsset,
    previewTemplate,
    seekTo,
    selectClip,
    selectProject,
    setBusyLabel,
    setIncomingDraft,
    setNotice,
    setProposal,
    showAssistant,
} from "../store/app-store";
import { failureMessage } from "./failures";
import { createMediaCommands } from "./media-commands";
import { createProjectCommands } from "./project-commands";
import { createTranscriptCommands } from "./transcript-commands";
import { createWorkspaceActions } from "./workspace-actions";
import { isBusy, runCommand } from "./run-command";

/** The arguments of the `save_graphic` tool the page sends; the project is added. */
export interface GraphicArguments {
    assetId?: string;
    at?: number;
    [member: string]: unknown;
}

export type FrameCommands = ReturnType<typeof createFrameCommands>;

export function createFrameCommands(bridge: Bridge) {
    /** The open project, or a new untitled one adopted and selected. */
    async function openOrCreateProject(): Promise<Project> {
        const open = currentProject();
        if (open) return open;
        const created = await bridge.createProject(translate("未命名项目"));
        adopt(created);
        selectProject(created.id);
        return created;
    }

    /** Runs `work` on the current project; false without one. */
    const onCurrent = (label: string, work: (project: Project) => Promise<Project | null | void>) => {
        const open = currentProject();
        return open ? runCommand(label, () => work(open)) : Promise.resolve(false);
    };

    const importDroppedPaths = (paths: string[]) => {
        if (isBusy()) return Promise.resolve(false);
        return runCommand(translate("正在导入素材"), async () => {
            const target = await openOrCreateProject();
            return bridge.importAssetPaths(target.id, target.revision, paths);
        });
    };

    const startExport = (range?: ExportRange) =>
        onCurrent(translate(range ? "导出选区" : "创建导出"), async (open) => {
            await bridge.exportVideo(open.id, range);
        });

    const commitTimeline = (timeline: Timeline, reason: string) =>
        // The reason is sent as written; the busy pill shows it in the interface language.
        onCurrent(translate(reason), async (open) => {
            // The store's own limits, told here rather than by a refused call.
            const checked = checkTimeline(timeline, projectMedia(open).assets);
            if (!checked.ok) throw new Error(checked.message);
            const answer = await tracedAsync("timeline:commit", () => bridge.setTimeline(open.id, open.revision, checked.timeline, reason));
            adopt(answer);
            backToTimeline();
        });

    return {
        commitTimeline,
        ...createWorkspaceActions(commitTimeline),
        seekTo,
        playFrom,
        backToTimeline,
        previewAsset,
        previewTemplate,
        importMedia: () =>
            runCommand(translate("正在导入素材"), async () => {
                const target = await openOrCreateProject();
                const result = await bridge.importAssets(target.id, target.revision);
                if (result) {
                    adopt(result);
                    selectProject(result.id);
                }
            }),
        importDroppedPaths,
        removeProjectAsset: (assetId: string) =>
            onCurrent(translate("移除素材"), async (open) => {
                // The newest revision the backend knows, else the held one.
                const fresh = await bridge.refresh().catch(() => undefined);
                const revision = fresh?.projects.find((candidate) => candidate.id === open.id)?.revision ?? open.revision;
                return bridge.removeAsset(open.id, revision, assetId);
            }),
        undoLast: () =>
            onCurrent(translate("撤销"), async (open) => {
                adopt(await bridge.undo(open.id, open.revision));
                backToTimeline();
            }),
        startExport,
        cancelJob: (label: string, jobId: string) =>
            runCommand(label, async () => {
                await bridge.cancelJob(jobId);
            }),
        reveal: (label: string, path: string) =>
            runCommand(label, async () => {
                await bridge.reveal(path);
            }),
        openProjectFolder: () =>
            onCurrent(translate("打开项目文件夹"), async (open) => {
                await bridge.openProjectFolder(open.id);
            }),
        saveGraphic: (args: GraphicArguments) =>
            onCurrent(translate(args.assetId ? "修改模板" : "加入模板"), async (open) => {
                const result = await bridge.tool("save_graphic", { ...args, projectId: open.id });
                const { project, clipId } = (result ?? {}) as { project?: Project; clipId?: string };
                if (project) adopt(project);
                if (clipId) {
                    selectClip(clipId);
                    seekTo(args.at ?? 0);
                }
            }),
        applyProposal: () => {
            const { proposal } = appStore.get();
            const open = currentProject();
            if (!proposal || !open || proposal.projectId !== open.id) return Promise.resolve(false);
            return runCommand(translate("应用剪辑建议"), async () => {
                const result = proposal.timeline
                    ? await bridge.setTimeline(open.id, proposal.revision, proposal.timeline, "应用 Agent 时间轴建议")
                    : await bridge.edit(open.id, proposal.revision, proposal.segments ?? [], "应用剪辑建议");
                adopt(result);
                setProposal(undefined);
                seekTo(0);
            });
        },
        sendToAgent: (text: string, graphic?: unknown, label?: string) => {
            const open = currentProject();
            if (!open || isBusy()) return;
            setIncomingDraft({ id: crypto.randomUUID(), projectId: open.id, text, graphic, label });
            showAssistant(true);
            changePanels({ templateEditor: undefined });
        },
        projects: createProjectCommands(bridge),
        media: createMediaCommands(bridge),
        transcript: createTranscriptCommands(bridge),
        /** Makes the waveform image of `assetId` again; answers whether it is there. Not labelled: it runs beside other work. */
        prepareWaveform: (assetId: string) => {
            const open = currentProject();
            if (!open) return Promise.resolve(false);
            return bridge.prepareWaveform(open.id, assetId).then(
                () => true,
                () => false,
            );
        },
        /** Makes a preview file the page can decode, then the player asks for it. */
        requestCompatiblePreview: (assetId: string) =>
            onCurrent(translate("生成兼容预览"), async (open) => {
                await bridge.prepareAssetPreview(open.id, assetId);
                markPreviewReady(assetId);
            }),
        dismissJob,
        showFailure: (label: string, error: unknown) => setNotice(failureMessage(label, error)),
        onClearNotice: () => setNotice(""),
        setBusy: setBusyLabel,
    };
}
