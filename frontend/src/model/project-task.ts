// The tasks of one project as the tasks workspace lists them: animations
// rendered for an agent (local "graphics" jobs with a request id) and the
// generation jobs an agent started, running first and newest first.
import type { Asset } from "./asset";
import { isPendingLike, type GenerationJob } from "./generation";
import type { Job } from "./job";

export type TaskKind = "graphics" | "image" | "video" | "music";
export type TaskState = "running" | "attention" | "failed" | "done" | "cancelled";

export interface ProjectTask {
    id: string;
    requestId?: string;
    title: string;
    kind: TaskKind;
    state: TaskState;
    status: string;
    createdAt: string;
    progress?: number;
    assetIds: string[];
    error?: string;
    local?: Job;
    generation?: GenerationJob;
}

const textMember = (record: Record<string, unknown>, key: string) => (typeof record[key] === "string" ? (record[key] as string) : undefined);

function localState(job: Job): TaskState {
    if (job.status === "running") return "running";
    if (job.status === "error") return "failed";
    if (job.status === "cancelled") return "cancelled";
    return "done";
}

function fromLocalJob(job: Job, assets: readonly Asset[]): ProjectTask | undefined {
    const requestId = textMember(job, "requestId");
    if (job.kind !== "graphics" || !requestId) return undefined;
    const assetId = textMember(job, "assetId");
    const state = localState(job);
    return {
        id: job.id,
        requestId,
        title: textMember(job, "title") || assets.find((asset) => asset.id === assetId)?.name || "",
        kind: "graphics",
        state,
        status: job.message ?? "",
        createdAt: textMember(job, "createdAt") ?? textMember(job, "updatedAt") ?? "",
        progress: state === "running" ? Math.min(1, Math.max(0, job.progress)) : undefined,
        assetIds: state === "done" && assetId ? [assetId] : [],
        error: job.error,
        local: job,
    };
}

function generationState(job: GenerationJob): TaskState {
    if (isPendingLike(job)) return "running";
    if (job.status === "success") return "done";
    if (job.status === "failed") return "failed";
    return "attention";
}

function fromGenerationJob(job: GenerationJob): ProjectTask | undefined {
    if (job.source?.origin !== "agent") return undefined;
    const kind = job.mediaType === "video" || job.mediaType === "music" ? job.mediaType : "image";
    return {
        id: job.id,
        requestId: job.source.requestId,
        title: job.prompt ?? "",
        kind,
        state: generationState(job),
        status: job.status,
        createdAt: job.createdAt ?? "",
        assetIds: job.assetIds ?? [],
        error: job.error ?? undefined,
        generation: job,
    };
}

const stateOrder: Record<TaskState, number> = { running: 0, attention: 1, failed: 2, done: 3, cancelled: 3 };

/** The project's tasks, by state and then newest first. */
export function projectTasks(projectId: string, localJobs: readonly Job[], generationJobs: readonly GenerationJob[], assets: readonly Asset[]): ProjectTask[] {
    const tasks = [
        ...localJobs.filter((job) => job.projectId === projectId).map((job) => fromLocalJob(job, assets)),
        ...generationJobs.map(fromGenerationJob),
    ].filter((task): task is ProjectTask => task !== undefined);
    return tasks.sort((a, b) => stateOrder[a.state] - stateOrder[b.state] || (a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0));
}

/** What the tasks button counts: the running tasks, else those needing attention, else all. */
export function taskCount(tasks: readonly ProjectTask[]): { count: number; kind: "running" | "attention" | "all" } {
    const running = tasks.filter((task) => task.state === "running").length;
    if (running > 0) return { count: running, kind: "running" };
    const attention = tasks.filter((task) => task.state === "attention").length;
    if (attention > 0) return { count: attention, kind: "attention" };
    return { count: tasks.length, kind: "all" };
}

export type TaskFilter = "all" | "open" | "ended";

export function filterTasks(tasks: readonly ProjectTask[], filter: TaskFilter): ProjectTask[] {
    if (filter === "all") return [...tasks];
    const open = (task: ProjectTask) => task.state === "running" || task.state === "attention" || task.state === "failed";
    return tasks.filter((task) => (filter === "open" ? open(task) : !open(task)));
}

/** Which actions a task's detail offers. */
export function taskActions(task: ProjectTask, assetExists: (assetId: string) => boolean) {
    const image = task.kind === "image" && task.generation !== undefined;
    return {
        cancel: task.local !== undefined && task.state === "running",
        retry: image && task.state === "failed",
        refine: image && task.state !== "running" && task.state !== "attention" && task.state !== "failed",
        refineWithAssistant: task.kind === "graphics" && task.state === "done" && task.assetIds.some(assetExists),
    };
}
