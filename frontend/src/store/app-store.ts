// The page's one store: the backend's view (projects and jobs), the current
// project, the busy label and the toast, the selection, the playhead and the
// panels. Changes go through the functions below; screens read it with the
// selector hooks of ./selectors.
import { timelineDuration, type Timeline } from "../model/timeline";
import type { Segment } from "../bridge/operations";
import { assistantStorageKey, readStored, writeStored } from "./local-storage";
import { createExternalStore } from "./external-store";
import { traced } from "../trace/trace-marks";
import { adoptProject, currentProjectOf, knownRevisions, mergeRefresh, type Backend, type RefreshResult } from "./project-copies";
import { initialAgentSetup, type AgentSetupState } from "./agent-setup-state";
import { initialAccountState, type AccountState } from "./account-state";
import { initialUpdateState, type UpdateState } from "./update-state";
import { heldCopy, projectMedia, type Project } from "../model/project";
import { isMotionGraphic, type Asset } from "../model/asset";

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
    settingsOpen: boolean;
    assetDialog?: AssetDialog;
    templateEditor?: { templateId?: string; assetId?: string; at?: number };
    /** Files are dragged over the window. */
    dragActive: boolean;
}

/** What the player shows in place of the timeline: an asset on its own or a catalogue template ("" = none). */
export interface PlayerPreview {
    assetId: string;
    templateId: string;
}

export interface Playhead {
    time: number;
    playing: boolean;
    /** The timeline position kept while a preview plays. */
    rememberedTime: number;
}

export interface AppStoreState {
    /** Absent until the start-up view arrived. */
    backend?: Backend;
    selectedProjectId: string;
    busyLabel: string;
    notice: string;
    dismissedJobs: ReadonlySet<string>;
    playhead: Playhead;
    preview: PlayerPreview;
    selection: { clipId: string; clipIds: readonly string[] };
    /** Captions are drawn over the picture. */
    showCaptions: boolean;
    panels: Panels;
    proposal?: Proposal;
    incomingDraft?: IncomingDraft;
    /** The current project's assets whose compatible preview was prepared. */
    readyPreviews: ReadonlySet<string>;
    agentSetup: AgentSetupState;
    account: AccountState;
    updates: UpdateState;
}

const noPreview: PlayerPreview = { assetId: "", templateId: "" };

function initialState(): AppStoreState {
    return {
        selectedProjectId: "",
        busyLabel: "",
        notice: "",
        dismissedJobs: new Set(),
        playhead: { time: 0, playing: false, rememberedTime: 0 },
        preview: noPreview,
        selection: { clipId: "", clipIds: [] },
        showCaptions: true,
        readyPreviews: new Set(),
        agentSetup: initialAgentSetup(),
        account: initialAccountState(),
        updates: initialUpdateState(),
        panels: { assistantShown: readStored(assistantStorageKey) !== "0", projectListOpen: false, aboutOpen: false, settingsOpen: false, dragActive: false },
    };
}

export const appStore = createExternalStore<AppStoreState>(initialState());

/** Back to a fresh page's state (tests). */
export function resetAppStore(): void {
    refreshesAsked = 0;
    refreshTaken = 0;
    adoptedAt.clear();
    removedAt.clear();
    appStore.update(() => initialState());
}

const change = (update: (held: AppStoreState) => Partial<AppStoreState>) => appStore.update((held) => ({ ...held, ...update(held) }));

const timelineOf = (project: Project | undefined) => (project ? projectMedia(project).timeline : undefined);

/** The current project: the selected one, else the first. */
export function currentProject(state: AppStoreState = appStore.get()): Project | undefined {
    return currentProjectOf(state.backend, state.selectedProjectId);
}

/** What a change of the current project resets. */
const freshWorkspace = (): Partial<AppStoreState> => ({
    playhead: { time: 0, playing: false, rememberedTime: 0 },
    preview: noPreview,
    selection: { clipId: "", clipIds: [] },
    proposal: undefined,
    incomingDraft: undefined,
    readyPreviews: new Set(),
});

/** A new revision of the open project: a previewed asset it no longer holds is dropped, and the timeline's playhead stays within its length. */
function followRevision(held: AppStoreState, next: AppStoreState): AppStoreState {
    const project = currentProject(next);
    if (!project || project.revision === currentProject(held)?.revision) return next;
    const { preview, playhead } = next;
    if (preview.assetId) {
        const kept = projectMedia(project).assets.some((asset) => asset.id === preview.assetId);
        return kept ? next : { ...next, preview: noPreview, playhead: { ...playhead, time: 0, playing: false } };
    }
    const duration = timelineDuration(projectMedia(project).timeline);
    if (preview.templateId || playhead.time <= duration) return next;
    return { ...next, playhead: { ...playhead, time: duration, playing: false } };
}

function withCurrentProjectKept(held: AppStoreState, next: AppStoreState): AppStoreState {
    const before = currentProject(held)?.id ?? "";
    const after = currentProject(next)?.id ?? "";
    const selected = next.selectedProjectId || after;
    if (before === after) return followRevision(held, { ...next, selectedProjectId: selected });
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
    changeBackend(() => ({ ...view, projects: view.projects.map(heldCopy) }));
}

/** The revisions of the projects held, for a refresh to leave out. */
export const heldRevisions = () => knownRevisions(appStore.get().backend);

// Refresh calls overlap and answer in any order; each is numbered when it
// is asked. An answer older than one already taken describes an older
// backend and is dropped; a project the page took after a call was asked is
// not removed by that call's answer, nor one it deleted brought back.
let refreshesAsked = 0;
let refreshTaken = 0;
const adoptedAt = new Map<string, number>();
const removedAt = new Map<string, number>();

/** Numbers a refresh about to be asked; its answer goes to `receiveRefresh` with the number. */
export function askRefresh(): number {
    refreshesAsked += 1;
    return refreshesAsked;
}

/** A refresh's answer; without a number it counts as asked just now. */
export function receiveRefresh(result: RefreshResult, asked: number = askRefresh()): void {
    if (asked < refreshTaken) return;
    refreshTaken = asked;
    const unknownTo = (seen: Map<string, number>) => (projectId: string) => (seen.get(projectId) ?? 0) >= asked;
    const answered = result.projects && { ...result, projects: result.projects.filter((project) => !unknownTo(removedAt)(project.id)) };
    traced("refresh:adopt", () => changeBackend((held) => mergeRefresh(held, answered ?? result, unknownTo(adoptedAt))));
}

/** Keeps `project` unless the held copy is newer. */
export function adopt(project: Project): void {
    adoptedAt.set(project.id, refreshesAsked);
    traced("project:adopt", () => changeBackend((held) => adoptProject(held, project)));
}

/** Drops a deleted project; when it was the current one, the first project left becomes current. */
export function removeProject(projectId: string): void {
    removedAt.set(projectId, refreshesAsked);
    appStore.update((held) => {
        if (!held.backend) return held;
        const projects = held.backend.projects.filter((project) => project.id !== projectId);
        const selectedProjectId = held.selectedProjectId === projectId ? "" : held.selectedProjectId;
        return withCurrentProjectKept(held, { ...held, selectedProjectId, backend: { ...held.backend, projects } });
    });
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

/** Stops, leaves any preview and puts the playhead at `seconds`. */
export function seekTo(seconds: number): void {
    change(() => ({ playhead: { time: seconds, playing: false, rememberedTime: seconds }, preview: noPreview }));
}

/** Leaves any preview and plays the timeline from `seconds`. */
export function playFrom(seconds: number): void {
    change(() => ({ playhead: { time: seconds, playing: true, rememberedTime: seconds }, preview: noPreview }));
}

/** Stops, leaves any preview and returns to the remembered timeline time, held to the timeline's length. */
export function backToTimeline(): void {
    change((held) => {
        const time = Math.min(held.playhead.rememberedTime, timelineDuration(timelineOf(currentProject(held))));
        return { playhead: { ...held.playhead, time, playing: false }, preview: noPreview };
    });
}

const isPreviewing = (state: AppStoreState) => state.preview.assetId !== "" || state.preview.templateId !== "";

/** The player shows `preview` from its start; the timeline time is remembered unless a preview already runs. */
function startPreview(preview: PlayerPreview, playing: boolean): void {
    change((held) => {
        const rememberedTime = isPreviewing(held) ? held.playhead.rememberedTime : held.playhead.time;
        return { playhead: { time: 0, playing, rememberedTime }, preview };
    });
}

/** Plays `asset` on its own in the player (a still picture stands; a motion graphic plays). */
export function previewAsset(asset: Asset): void {
    startPreview({ assetId: asset.id, templateId: "" }, asset.kind !== "image" || isMotionGraphic(asset));
}

/** Plays a catalogue template in the player. */
export function previewTemplate(templateId: string): void {
    startPreview({ assetId: "", templateId }, true);
}

/** The playhead as edits place media: the remembered timeline time while a preview plays. */
export function timelineTime(state: AppStoreState = appStore.get()): number {
    return isPreviewing(state) ? state.playhead.rememberedTime : state.playhead.time;
}

export function selectClip(clipId: string): void {
    change(() => ({ selection: { clipId, clipIds: clipId ? [clipId] : [] } }));
}

/** Adds `clipId` to the selection as its primary clip, or takes it out. */
export function toggleClipSelection(clipId: string): void {
    change(({ selection }) => {
        if (!selection.clipIds.includes(clipId)) return { selection: { clipId, clipIds: [...selection.clipIds, clipId] } };
        const clipIds = selection.clipIds.filter((id) => id !== clipId);
        return { selection: { clipId: selection.clipId === clipId ? (clipIds[clipIds.length - 1] ?? "") : selection.clipId, clipIds } };
    });
}

/** Selects exactly `clipIds`, the first as the primary clip. */
export function selectClips(clipIds: readonly string[]): void {
    change(() => ({ selection: { clipId: clipIds[0] ?? "", clipIds: [...clipIds] } }));
}

export function toggleCaptions(): void {
    change(({ showCaptions }) => ({ showCaptions: !showCaptions }));
}

export function togglePlayback(): void {
    change(({ playhead }) => ({ playhead: { ...playhead, playing: !playhead.playing } }));
}

/** The player's clock moved the playhead; `playing` false stops playback there. */
export function setPlaybackTime(time: number, playing: boolean): void {
    change(({ playhead }) => ({ playhead: { ...playhead, time, playing } }));
}

/** Stops playback where it is. */
export function stopPlayback(): void {
    change(({ playhead }) => (playhead.playing ? { playhead: { ...playhead, playing: false } } : {}));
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

export function changeAccount(update: (held: AccountState) => Partial<AccountState>): void {
    change((held) => ({ account: { ...held.account, ...update(held.account) } }));
}

export function changeUpdates(update: (held: UpdateState) => Partial<UpdateState>): void {
    change((held) => ({ updates: { ...held.updates, ...update(held.updates) } }));
}

/** Asks the update controller for a visible check. */
export function requestUpdateCheck(): void {
    changeUpdates((held) => ({ requests: held.requests + 1 }));
}

export function markPreviewReady(assetId: string): void {
    appStore.update((held) => (held.readyPreviews.has(assetId) ? held : { ...held, readyPreviews: new Set(held.readyPreviews).add(assetId) }));
}
