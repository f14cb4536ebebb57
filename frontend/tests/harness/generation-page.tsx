// A test page of the generation screens, hosted in the frame's assistant
// panel as the agent panel will host them: the creation header, the tasks
// workspace, the image workspace and the parameter cards of replies given in
// `window.__generationParts`. What the screens hand to the panel, and the
// page events they dispatch, are logged in `window.__generationLog`.
import { useState, useSyncExternalStore } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "../../src/app/app-root";
import { createBridge } from "../../src/bridge/bridge";
import type { PageEventName } from "../../src/bridge/events";
import {
    AnimationWorkspace,
    AudioWorkspace,
    CreationHeader,
    ImageWorkspace,
    scrollReplyIntoView,
    TasksWorkspace,
    ToolPartCard,
    useGenerationError,
    useProjectTasks,
    type CreationTab,
    type GenerationCallbacks,
    VideoWorkspace,
} from "../../src/features/generation";
import type { GenerationJob } from "../../src/model/generation";
import { findMediaGenerationForm, type ToolPart } from "../../src/model/media-generation-form";
import { useCurrentProject } from "../../src/store/selectors";

interface ReplyPart {
    requestId: string;
    toolCallId: string;
    part: ToolPart;
}

declare global {
    interface Window {
        __generationParts?: ReplyPart[];
        __generationLog?: unknown[][];
        __showGenerationParts?: (parts: ReplyPart[]) => void;
    }
}

const log = (...entry: unknown[]) => (window.__generationLog ??= []).push(entry);
for (const name of ["vantrel-open-account", "vantrel-credits-changed", "vantrel-generation-changed", "vantrel-cloud-changed"] satisfies PageEventName[]) {
    window.addEventListener(name, () => log("event", name));
}

let parts = window.__generationParts ?? [];
const partWatchers = new Set<() => void>();
window.__showGenerationParts = (next) => {
    parts = next;
    for (const watcher of partWatchers) watcher();
};
const useParts = () =>
    useSyncExternalStore(
        (watcher) => {
            partWatchers.add(watcher);
            return () => partWatchers.delete(watcher);
        },
        () => parts,
    );

const callbacks: GenerationCallbacks = {
    previewAsset: (assetId) => log("previewAsset", assetId),
    addToTimeline: (assetId) => log("addToTimeline", assetId),
    refineAnimation: (assetId) => log("refineAnimation", assetId),
    showConversation: (requestId) => log("showConversation", requestId),
    jobSubmitted: (job) => log("jobSubmitted", job.id, job.modelName),
};

type View = "conversation" | "tasks" | "image" | "video" | "audio" | "mg";

function GenerationHost() {
    const project = useCurrentProject();
    const tasks = useProjectTasks(project);
    const error = useGenerationError(project?.id ?? "");
    const replies = useParts();
    const [view, setView] = useState<View>((new URLSearchParams(window.location.search).get("view") as View | null) ?? "conversation");
    const [tab, setTab] = useState<CreationTab>("ai");
    const [selected, setSelected] = useState<GenerationJob>();
    const openImage = (job: GenerationJob) => {
        setSelected(job);
        setView("image");
    };
    return (
        <div className="flex h-full flex-col">
            <CreationHeader
                tab={tab}
                onSelectTab={setTab}
                turnRunning={false}
                tasks={tasks}
                tasksOpen={view === "tasks"}
                onToggleTasks={() => setView(view === "tasks" ? "conversation" : "tasks")}
            />
            <div style={{ flex: 1, minHeight: 0, overflowY: "auto" }}>
                {view === "tasks" && project && (
                    <TasksWorkspace
                        projectId={project.id}
                        tasks={tasks}
                        assets={project.assets ?? []}
                        error={error}
                        callbacks={{
                            ...callbacks,
                            showConversation: (id) => {
                                setView("conversation");
                                setTab("ai");
                                scrollReplyIntoView(id);
                                callbacks.showConversation(id);
                            },
                        }}
                        onClose={() => setView("conversation")}
                        onEditImage={openImage}
                    />
                )}
                {view === "image" && <ImageWorkspace project={project} selected={selected} onSelect={setSelected} callbacks={callbacks} />}
                {view === "video" && <VideoWorkspace />}
                {view === "audio" && <AudioWorkspace />}
                {view === "mg" && project && (
                    <AnimationWorkspace projectId={project.id} assets={project.assets ?? []} onCreate={() => log("createAnimation")} callbacks={callbacks} />
                )}
                {view === "conversation" && (
                    <div style={{ display: "flex", flexDirection: "column", gap: 12, padding: 12 }}>
                        {replies.map((reply) => (
                            <div key={`${reply.requestId}.${reply.toolCallId}`} id={`conversation-${reply.requestId}`}>
                                <ToolPartCard
                                    form={findMediaGenerationForm(reply.part)}
                                    toolCallId={reply.toolCallId}
                                    requestId={reply.requestId}
                                    openProjectId={project?.id ?? ""}
                                    assets={project?.assets ?? []}
                                    callbacks={callbacks}
                                />
                            </div>
                        ))}
                    </div>
                )}
            </div>
        </div>
    );
}

if (window.__VANTREL_SHELL__) window.caddrel = createBridge(window.__VANTREL_SHELL__);
createRoot(document.getElementById("root")!).render(<AppRoot assistant={<GenerationHost />} />);
