// The root screen: the application state and the rules of its project copies,
// start-up, polling and events, the one labelled busy operation, the toast,
// and the frame every screen sits in.
import { useCallback, useEffect, useRef, useState } from "react";
import { pageBridge, type Bridge } from "../bridge/bridge";
import { translate, translateMessage, useInterfaceLocale } from "../language/language";
import { LoadingScreen } from "../loading-screen";
import { timelineDuration } from "../timeline/timeline-duration";
import { adoptProject, currentJobOf, currentProjectOf, mergeRefresh, type AppState, type ProjectDocument } from "./app-state";
import { DevServerNotice } from "./dev-server-notice";
import { ExportControl } from "./export-control";
import { failureMessage } from "./failures";
import { JobCard, jobCardShows } from "./job-card";
import { assistantStorageKey, readStored, writeStored } from "./local-storage";
import { TopBar } from "./top-bar";
import { useBusy } from "./use-busy";
import { useCompatiblePreviews } from "./use-compatible-previews";
import { useJobReports } from "./use-job-reports";
import { useNotice } from "./use-notice";
import { Workspace } from "./workspace";

export const refreshInterval = 1000;

/** An edit suggestion of the assistant for one project revision. */
export interface Proposal {
    projectId: string;
    revision: number;
    timeline?: unknown;
    segments?: unknown[];
}

/** Text that the assistant panel takes into its input. */
export interface IncomingDraft {
    id: string;
    projectId: string;
    text: string;
    graphic?: unknown;
    label?: string;
}

/** The root's handlers as the screens receive them. */
export type FrameHandlers = Record<string, (...parameters: never[]) => unknown>;

/** `onHandlers` receives the frame's newest handlers on every render; test pages drive the frame through it. */
export function AppRoot({ onHandlers }: { onHandlers?: (handlers: FrameHandlers) => void } = {}) {
    const bridge = pageBridge();
    const locale = useInterfaceLocale();

    useEffect(() => {
        document.documentElement.lang = locale;
        bridge?.setInterfaceLanguage(locale).catch(() => undefined);
    }, [bridge, locale]);

    if (!bridge) return <DevServerNotice />;
    return <Frame bridge={bridge} onHandlers={onHandlers} />;
}

function Frame({ bridge, onHandlers }: { bridge: Bridge; onHandlers?: (handlers: FrameHandlers) => void }) {
    const [state, setState] = useState<AppState>();
    const [notice, setNotice] = useNotice();
    const { busyLabel, setBusy, runBusy, isBusy } = useBusy(setNotice);
    const [selectedId, setSelectedId] = useState("");
    const [assistantShown, setAssistantShown] = useState(() => readStored(assistantStorageKey) !== "0");
    const [, setIncomingDraft] = useState<IncomingDraft>();
    const [, setTime] = useState(0);
    const [, setPlaying] = useState(false);
    const [, setSelectedClipId] = useState("");
    const [proposal, setProposal] = useState<Proposal>();
    const [projectListOpen, setProjectListOpen] = useState(false);
    const [, setAboutOpen] = useState(false);
    const [, setAssetDialog] = useState<{ assetId: string; mode: "rename" | "details" }>();
    const [, setTemplateEditor] = useState<unknown>();
    const [, setDragActive] = useState(false);

    const project = currentProjectOf(state, selectedId);
    const job = currentJobOf(state, project);
    const { dismissed, dismiss } = useJobReports(job, setNotice);
    useCompatiblePreviews(bridge, project);

    const adopt = useCallback((result: ProjectDocument) => setState((held) => adoptProject(held, result)), []);
    const merge = useCallback((result: Partial<AppState>) => setState((held) => mergeRefresh(held, result)), []);

    // The handlers below run from events and subscriptions; they read the newest state through this ref.
    const latest = useRef({ state, project });
    latest.current = { state, project };

    const started = useRef(false);
    useEffect(() => {
        if (started.current) return;
        started.current = true;
        bridge.bootstrap().then(
            (result: AppState) => setState(result),
            (error: unknown) => setNotice(error instanceof Error ? error.message : String(error)),
        );
    }, [bridge, setNotice]);

    useEffect(() => {
        const refresh = () => bridge.refresh().then(merge, () => undefined);
        const timer = window.setInterval(refresh, refreshInterval);
        const unsubscribers = [
            bridge.onProjectChanged(refresh),
            bridge.onShowAbout(() => {
                setProjectListOpen(false);
                setAssetDialog(undefined);
                setAboutOpen(true);
            }),
        ];
        return () => {
            window.clearInterval(timer);
            for (const unsubscribe of unsubscribers) unsubscribe();
        };
    }, [bridge, merge]);

    useEffect(() => {
        if (project && !selectedId) setSelectedId(project.id);
    }, [project, selectedId]);

    const projectId = project?.id ?? "";
    useEffect(() => {
        setTime(0);
        setPlaying(false);
        setSelectedClipId("");
        setProposal(undefined);
        setAssetDialog(undefined);
        setTemplateEditor(undefined);
        setIncomingDraft(undefined);
    }, [projectId]);

    const seekTo = useCallback((seconds: number) => {
        setTime(seconds);
        setPlaying(false);
    }, []);
    const backToTimeline = useCallback(() => setTemplateEditor(undefined), []);

    /** The open project, or a new untitled one adopted and selected. */
    const openOrCreateProject = useCallback(async (): Promise<ProjectDocument> => {
        const open = latest.current.project;
        if (open) return open;
        const created: ProjectDocument = await bridge.createProject(translate("未命名项目"));
        adopt(created);
        setSelectedId(created.id);
        return created;
    }, [adopt, bridge]);

    const importDroppedPaths = useCallback(
        (paths: string[]) => {
            if (isBusy()) return;
            void runBusy(translate("正在导入素材"), async () => {
                const target = await openOrCreateProject();
                const result: ProjectDocument | null = await bridge.importAssetPaths(target.id, target.revision, paths);
                if (result) adopt(result);
            });
        },
        [adopt, bridge, isBusy, openOrCreateProject, runBusy],
    );

    useEffect(
        () =>
            bridge.onFileDrag((phase, paths) => {
                setDragActive(phase === "enter");
                if (phase === "drop" && paths.length > 0) importDroppedPaths(paths);
            }),
        [bridge, importDroppedPaths],
    );

    const startExport = useCallback(
        (range?: unknown) => {
            const open = latest.current.project;
            if (!open) return;
            void runBusy(translate(range ? "导出选区" : "创建导出"), () => bridge.exportVideo(open.id, range));
        },
        [bridge, runBusy],
    );

    const handlers = {
        commitTimeline: async (timeline: unknown, reason: string): Promise<boolean> => {
            const open = latest.current.project;
            if (!open) return false;
            return runBusy(reason, async () => {
                adopt(await bridge.setTimeline(open.id, open.revision, timeline, reason));
                backToTimeline();
            });
        },
        importMedia: () =>
            runBusy(translate("正在导入素材"), async () => {
                const target = await openOrCreateProject();
                const result: ProjectDocument | null = await bridge.importAssets(target.id, target.revision);
                if (result) {
                    adopt(result);
                    setSelectedId(result.id);
                }
            }),
        importDroppedPaths,
        removeProjectAsset: (assetId: string) =>
            runBusy(translate("移除素材"), async () => {
                const open = latest.current.project;
                if (!open) return;
                let revision = open.revision;
                try {
                    const fresh: AppState = await bridge.refresh();
                    revision = fresh.projects.find((candidate) => candidate.id === open.id)?.revision ?? revision;
                } catch {
                    // The held revision then.
                }
                adopt(await bridge.removeAsset(open.id, revision, assetId));
            }),
        undoLast: () =>
            runBusy(translate("撤销"), async () => {
                const open = latest.current.project;
                if (!open) return;
                adopt(await bridge.undo(open.id, open.revision));
                backToTimeline();
            }),
        startExport,
        saveGraphic: async (args: { assetId?: string; at?: number; [field: string]: unknown }) => {
            const open = latest.current.project;
            if (!open) return false;
            return runBusy(translate(args.assetId ? "修改模板" : "加入模板"), async () => {
                const result: { project?: ProjectDocument; clipId?: string } = await bridge.tool("save_graphic", { ...args, projectId: open.id });
                if (result?.project) adopt(result.project);
                if (result?.clipId) {
                    setSelectedClipId(result.clipId);
                    seekTo(args.at ?? 0);
                }
            });
        },
        applyProposal: async () => {
            const open = latest.current.project;
            if (!proposal || !open || proposal.projectId !== open.id) return false;
            return runBusy(translate("应用剪辑建议"), async () => {
                const result: ProjectDocument = proposal.timeline
                    ? await bridge.setTimeline(open.id, proposal.revision, proposal.timeline, "应用 Agent 时间轴建议")
                    : await bridge.edit(open.id, proposal.revision, proposal.segments, "应用剪辑建议");
                adopt(result);
                setProposal(undefined);
                seekTo(0);
            });
        },
        sendToAgent: (text: string, graphic?: unknown, label?: string) => {
            const open = latest.current.project;
            if (!open || isBusy()) return;
            setIncomingDraft({ id: crypto.randomUUID(), projectId: open.id, text, graphic, label });
            setAssistantShown(true);
            writeStored(assistantStorageKey, "1");
            setTemplateEditor(undefined);
        },
        showFailure: (label: string, error: unknown) => setNotice(failureMessage(label, error)),
        onClearNotice: () => setNotice(""),
        setBusy,
    };
    useEffect(() => {
        onHandlers?.(handlers as FrameHandlers);
    });

    if (!state) return <LoadingScreen notice={notice || undefined} />;

    const busy = busyLabel !== "";
    const exportJob = job?.kind === "export" && !dismissed.has(job.id) ? job : undefined;
    const exportDisabled = busy || timelineDuration(project?.timeline) === 0;
    const platform = navigator.userAgent.includes("Macintosh") ? " platform-mac" : "";

    return (
        <div className={`app nle mode-pro flex h-full flex-col${platform}`}>
            <TopBar
                project={project}
                appVersion={state.appVersion}
                busy={busy}
                projectListOpen={projectListOpen}
                onToggleAssistant={() => {
                    writeStored(assistantStorageKey, assistantShown ? "0" : "1");
                    setAssistantShown(!assistantShown);
                }}
                onToggleProjectList={() => setProjectListOpen(!projectListOpen)}
                onOpenProjectFolder={() => project && void runBusy(translate("打开项目文件夹"), () => bridge.openProjectFolder(project.id))}
                exportControl={
                    <ExportControl
                        job={exportJob}
                        project={project}
                        disabled={exportDisabled}
                        bridge={bridge as never}
                        runBusy={runBusy}
                        startExport={() => startExport()}
                        dismiss={dismiss}
                    />
                }
            />
            <Workspace
                projectId={project?.id ?? ""}
                assistantShown={assistantShown}
                assistant={<section className="panel-placeholder" data-panel="assistant" />}
                bin={<section className="panel-placeholder" data-panel="bin" />}
                player={<section className="panel-placeholder" data-panel="player" />}
                timeline={<section className="panel-placeholder" data-panel="timeline" data-mode="pro" />}
            />
            {jobCardShows(job, project?.revision, dismissed) && (
                <JobCard job={job} cancelJob={(id) => bridge.cancelJob(id)} runBusy={runBusy} dismiss={dismiss} />
            )}
            {notice && (
                <div className="toast" role="alert">
                    <span className="toast-text">{translateMessage(notice)}</span>
                    <button type="button" title={translate("关闭提示")} aria-label={translate("关闭提示")} onClick={() => setNotice("")}>
                        ×
                    </button>
                </div>
            )}
            {busy && busyLabel !== "agent" && (
                <div className="busy-pill" role="status">
                    <span className="spinner" aria-hidden="true" />
                    {busyLabel}…
                </div>
            )}
        </div>
    );
}

