// The background synchronisation of every project's generation jobs: one step
// at a time, every 3 s, reading the account and each project's job list at
// most every 15 s and polling the jobs the cloud may still change. Answers of
// a forgotten account, a removed project or a disposed instance are dropped.
import type { Bridge } from "../bridge/bridge";
import { dispatchPageEvent, listenPageEvent } from "../bridge/events";
import type { GenerationTools } from "../bridge/generation-tools";
import { stripInvokeError } from "../failures/failure-text";
import type { AgentEvent } from "../model/agent-event";
import { isPendingLike, type CloudAccount, type GenerationJob } from "../model/generation";
import type { Project } from "../model/project";
import { createExternalStore, type ExternalStore } from "./external-store";

export const syncInterval = 3000;
export const listInterval = 15_000;
export const accountInterval = 15_000;

/** What the synchronisation publishes, by project id. */
export interface GenerationSyncState {
    jobs: Readonly<Record<string, readonly GenerationJob[]>>;
    errors: Readonly<Record<string, string>>;
}

export interface GenerationSync {
    readonly store: ExternalStore<GenerationSyncState>;
    /** The projects to follow; data of the others is forgotten. */
    setProjects(ids: readonly string[]): void;
    /** One step; while one runs, that one. */
    step(): Promise<void>;
    /** Clears the list times and runs a step. */
    refresh(): Promise<void>;
    /** Forgets the account and every list: the published jobs become empty until the next step. */
    forget(): void;
    /** Lets steps run; answers the function that stops them and drops every answer still on its way. */
    start(): () => void;
}

interface Dependencies {
    tools: Pick<GenerationTools, "account" | "listJobs" | "getJob">;
    adoptProject: (project: Project) => void;
    now?: () => number;
}

const generateToolNames = ["generate_image", "generate_video", "generate_music"];

/** Whether an agent event may have changed a project's generation jobs. */
export function touchesGeneration(event: AgentEvent): boolean {
    if (event.stage === "complete") return true;
    const record = event as Record<string, unknown>;
    return ["toolName", "name", "toolTitle"].some((key) => {
        const value = record[key];
        return typeof value === "string" && generateToolNames.some((name) => value === name || value.endsWith(`__${name}`));
    });
}

interface HeldList {
    jobs: GenerationJob[];
    /** When it was fetched; undefined once invalidated. */
    at?: number;
}

export function createGenerationSync({ tools, adoptProject, now = () => Date.now() }: Dependencies): GenerationSync {
    const store = createExternalStore<GenerationSyncState>({ jobs: {}, errors: {} });
    let projects = new Set<string>();
    let account: { value: CloudAccount; at: number } | undefined;
    const lists = new Map<string, HeldList>();
    const highestRevision = new Map<string, number>();
    // Raised when everything is forgotten; an answer of an older epoch is dropped.
    let epoch = 0;
    let invalidations = 0;
    let disposed = true;
    let running: Promise<void> | undefined;

    const publish = (projectId: string, jobs: readonly GenerationJob[] | undefined, error: string) =>
        store.update((held) => ({
            jobs: jobs ? { ...held.jobs, [projectId]: jobs } : held.jobs,
            errors: { ...held.errors, [projectId]: error },
        }));

    const stale = (since: number, projectId?: string) => disposed || since !== epoch || (projectId !== undefined && !projects.has(projectId));

    async function readAccount(since: number): Promise<CloudAccount | undefined> {
        if (account && now() - account.at < accountInterval) return account.value;
        const value = await tools.account();
        if (stale(since)) return undefined;
        account = { value, at: now() };
        return value;
    }

    async function listOf(projectId: string, since: number): Promise<HeldList | undefined> {
        const held = lists.get(projectId);
        if (held?.at !== undefined && now() - held.at < listInterval) return held;
        const invalidationsBefore = invalidations;
        const jobs = await tools.listJobs(projectId);
        if (stale(since, projectId)) return undefined;
        const list = { jobs, at: invalidations === invalidationsBefore ? now() : undefined };
        lists.set(projectId, list);
        return list;
    }

    function adoptNewer(projectId: string, job: GenerationJob) {
        const project = job.project;
        if (!project || project.revision <= (highestRevision.get(projectId) ?? -1)) return;
        highestRevision.set(projectId, project.revision);
        adoptProject(project);
    }

    async function syncProject(projectId: string, since: number) {
        const list = await listOf(projectId, since);
        if (!list) return;
        const errors: string[] = [];
        const jobs: GenerationJob[] = [];
        for (const listed of list.jobs) {
            let job = listed;
            if (isPendingLike(listed)) {
                try {
                    job = await tools.getJob(projectId, listed.id);
                } catch (error) {
                    errors.push(stripInvokeError(error));
                }
                if (stale(since, projectId)) return;
            }
            adoptNewer(projectId, job);
            jobs.push(job);
        }
        list.jobs = jobs;
        const before = new Map((store.get().jobs[projectId] ?? []).map((job) => [job.id, job]));
        const ended = jobs.some((job) => {
            const previous = before.get(job.id);
            return previous !== undefined && isPendingLike(previous) && (job.status === "success" || job.status === "failed");
        });
        publish(projectId, jobs, errors.join("\n"));
        if (ended) dispatchPageEvent("vantrel-credits-changed");
    }

    async function runStep() {
        const since = epoch;
        const value = await readAccount(since);
        if (!value?.connected) return;
        for (const projectId of [...projects]) {
            if (stale(since)) return;
            if (!projects.has(projectId)) continue;
            try {
                await syncProject(projectId, since);
            } catch (error) {
                if (!stale(since, projectId)) publish(projectId, undefined, stripInvokeError(error));
            }
        }
    }

    function step(): Promise<void> {
        if (disposed) return Promise.resolve();
        running ??= runStep().finally(() => (running = undefined));
        return running;
    }

    function invalidate() {
        invalidations += 1;
        for (const list of lists.values()) list.at = undefined;
    }

    function forget() {
        epoch += 1;
        account = undefined;
        lists.clear();
        const emptyJobs = Object.fromEntries([...projects].map((id) => [id, [] as GenerationJob[]]));
        const emptyErrors = Object.fromEntries([...projects].map((id) => [id, ""]));
        store.update(() => ({ jobs: emptyJobs, errors: emptyErrors }));
    }

    const refresh = () => {
        invalidate();
        return step();
    };

    return {
        store,
        setProjects(ids) {
            const next = new Set(ids);
            if (next.size === projects.size && [...next].every((id) => projects.has(id))) return;
            projects = next;
            for (const id of [...lists.keys()]) if (!next.has(id)) lists.delete(id);
            for (const id of [...highestRevision.keys()]) if (!next.has(id)) highestRevision.delete(id);
            store.update((held) => ({
                jobs: Object.fromEntries(Object.entries(held.jobs).filter(([id]) => next.has(id))),
                errors: Object.fromEntries(Object.entries(held.errors).filter(([id]) => next.has(id))),
            }));
            void step();
        },
        step,
        refresh,
        forget,
        start() {
            disposed = false;
            return () => {
                disposed = true;
                epoch += 1;
            };
        },
    };
}

/** Runs `sync` for the page over `bridge`: the 3 s timer, focus, the page events and the agent's events; answers the function that disposes of it. */
export function connectGenerationSync(sync: GenerationSync, bridge: Bridge): () => void {
    const stop = sync.start();
    const timer = window.setInterval(() => void sync.step(), syncInterval);
    const onFocus = () => void sync.refresh();
    window.addEventListener("focus", onFocus);
    const unsubscribers = [
        listenPageEvent("vantrel-generation-changed", () => void sync.refresh()),
        listenPageEvent("vantrel-cloud-changed", () => {
            sync.forget();
            void sync.step().then(() => sync.step());
        }),
        bridge.onAgentEvent((event) => {
            if (touchesGeneration(event)) void sync.refresh();
        }),
    ];
    void sync.step();
    return () => {
        window.clearInterval(timer);
        window.removeEventListener("focus", onFocus);
        for (const unsubscribe of unsubscribers) unsubscribe();
        stop();
    };
}
