// The page's one store: the backend's view (projects and jobs), the current
// project, the busy label and the toast, the selection, the playhead and the
// panels. Changes go through the functions below; screens read it with the
// selector hooks of ./selectors.
import type { Timeline } from "../model/timeline";
import type { Segment } from "../bridge/operations";
import { assistantStorageKey, readStored, writeStored } from "./local-storage";
import { createExternalStore } from "./external-store";
import { adoptProject, currentProjectOf, mergeRefresh, type Backend } from "./project-copies";
import type { Project } from "../model/project";
import { initialAgentSetup, type AgentSetupState } from "./agent-setup-state";

/** An edit suggestion of the assistant for one project revision. */
export interface Proposal {
    projectId: string;
    revision: number;
    summary?: string;
    timeline?: Timeline;
    segments?: Segment[];
}

/** Text that the assistant panel takes into its input. */
export interface IncomingDraft {
    id: string;
    projectId: string;
    text: string;
    graphic?: unknown;
    label?: string;
}

export interface AssetDialog {
    assetId: string;
    mode: "rename" | "details";
}

export interface Panels {
    assistantShown: boolean;
    projectListOpen: boolean;
    aboutOpen: boolean;
    assetDialog?: AssetDialog;
    templateEditor?: { templateId?: string; assetId?: string; at?: number };
    /** Files are dragged over the window. */
    dragActive: boolean;
}

export interface AppStoreState {
    /** Absent until the start-up view arrived. */
    backend?: Backend;
    selectedProjectId: string;
    busyLabel: string;
    notice: string;
    dismissedJobs: ReadonlySet<string>;
    playhead: { time: number; playing: boolean };
    selection: { clipId: string; clipIds: readonly string[] };
    panels: Panels;
    proposal?: Proposal;
    incomingDraft?: IncomingDraft;
    /** The current project's assets whose compatible preview was prepared. */
    readyPreviews: ReadonlySet<string>;
    agentSetup: AgentSetupState;
}

function initialState(): AppStoreState {
    return {
        selectedProjectId: "",
        busyLabel: "",
        notice: "",
        dismissedJobs: new Set(),
        playhead: { time: 0, playing: false },
        selection: { clipId: "", clipIds: [] },
        readyPreviews: new Set(),
        agentSetup: initialAgentSetup(),
        panels: { assistantShown: readStored(assistantStorageKey) !== "0", projectListOpen: false, aboutOpen: false, dragActive: false },
    };
}

export const appStore = createExternalStore<AppStoreState>(initialState());

/** Back to a fresh page's state (tests). */
export function resetAppStore(): void {
    appStore.update(() => initialState());
}

const change = (update: (held: AppStoreState) => Partial<AppStoreState>) => appStore.update((held) => ({ ...held, ...update(held) }));

/** The current project: the selected one, else the first. */
export function currentProject(state: AppStoreState = appStore.get()): Project | undefined {
    return currentProjectOf(state.backend, state.selectedProjectId);
}

/** What a change of the current project resets. */
const freshWorkspace = (): Partial<AppStoreState> => ({
    playhead: { time: 0, playing: false },
    selection: { clipId: "", clipIds: [] },
    proposal: undefined,
    incomingDraft: undefined,
    readyPreviews: new Set(),
});

function withCurrentProjectKept(held: AppStoreState, next: AppStoreState): AppStoreState {
    const before = currentProject(held)?.id ?? "";
    const after = currentProject(next)?.id ?? "";
    const selected = next.selectedProjectId || after;
    if (before === after) return { ...next, selectedProjectId: selected };
    return {
        ...next,
        ...freshWorkspace(),
        selectedProjectId: selected,
        panels: { ...next.panels, assetDialog: undefined, templateEditor: undefined },
    };
}

const changeBackend = (update: (held: Backend | undefined) => Backend | undefined) =>
    appStore.update((held) => {
        const backend = update(held.backend);
        return backend === held.backend ? held : withCurrentProjectKept(held, { ...held, backend });
    });

export function receiveStartup(view: Backend): void {
    changeBackend(() => view);
}

export function receiveRefresh(result: Partial<Backend>): void {
    changeBackend((held) => mergeRefresh(held, result));
}

/** Keeps `project` unless the held copy is newer. */
export function adopt(project: Project): void {
    changeBackend((held) => adoptProject(held, project));
}

export function selectProject(projectId: string): void {
    appStore.update((held) => withCurrentProjectKept(held, { ...held, selectedProjectId: projectId }));
}

export function setBusyLabel(label: string): void {
    change(() => ({ busyLabel: label }));
}

export function setNotice(text: string): void {
    change(() => ({ notice: text }));
}

export function dismissJob(id: string): void {
    change((held) => ({ dismissedJobs: new Set(held.dismissedJobs).add(id) }));
}

export function seekTo(seconds: number): void {
    change(() => ({ playhead: { time: seconds, playing: false } }));
}

export function selectClip(clipId: string): void {
    change(() => ({ selection: { clipId, clipIds: clipId ? [clipId] : [] } }));
}

export function setProposal(proposal: Proposal | undefined): void {
    change(() => ({ proposal }));
}

export function setIncomingDraft(draft: IncomingDraft | undefined): void {
    change(() => ({ incomingDraft: draft }));
}

export function changePanels(update: Partial<Panels>): void {
    change((held) => ({ panels: { ...held.panels, ...update } }));
}

/** Shows or hides the assistant panel, and remembers the choice. */
export function showAssistant(shown: boolean): void {
    writeStored(assistantStorageKey, shown ? "1" : "0");
    changePanels({ assistantShown: shown });
}

export function markPreviewReady(assetId: string): void {
    appStore.update((held) => (held.readyPreviews.has(assetId) ? held : { ...held, readyPreviews: new Set(held.readyPreviews).add(assetId) }));
}
