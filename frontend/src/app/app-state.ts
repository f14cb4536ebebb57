// The application state the root holds, and the rules by which a project copy
// is kept: a copy is replaced only by one with the same or a higher revision.

/** A project as the backend returns it; the page reads a few fields and keeps the rest as they came. */
export interface ProjectDocument {
    id: string;
    name: string;
    revision: number;
    renderRevision?: number;
    assets?: { id: string; kind?: string; name?: string; [field: string]: unknown }[];
    timeline?: unknown;
    [field: string]: unknown;
}

export type JobKind = "export" | "transcribe" | "graphics" | "graphics-cache";
export type JobStatus = "running" | "done" | "error" | "cancelled";

export interface LocalJob {
    id: string;
    projectId: string;
    kind: JobKind;
    status: JobStatus;
    progress: number;
    message?: string;
    error?: string;
    output?: string;
    projectRevision?: number;
    renderRevision?: number;
}

export interface AppState {
    appVersion: string;
    mediaBaseUrl: string;
    projects: ProjectDocument[];
    jobs: LocalJob[];
    [field: string]: unknown;
}

/** The held state overlaid with a refresh result; projects follow the result, each kept when the held copy is newer. */
export function mergeRefresh(held: AppState | undefined, result: Partial<AppState>): AppState | undefined {
    if (!held) return undefined;
    const heldById = new Map(held.projects.map((project) => [project.id, project]));
    const projects = (result.projects ?? held.projects).map((project) => {
        const heldCopy = heldById.get(project.id);
        return heldCopy && heldCopy.revision > project.revision ? heldCopy : project;
    });
    return { ...held, ...result, projects };
}

/** `project` at the head of the projects, unless the held copy has a higher revision. */
export function adoptProject(state: AppState | undefined, project: ProjectDocument): AppState | undefined {
    if (!state) return state;
    const heldCopy = state.projects.find((candidate) => candidate.id === project.id);
    if (heldCopy && heldCopy.revision > project.revision) return state;
    return { ...state, projects: [project, ...state.projects.filter((candidate) => candidate.id !== project.id)] };
}

/** The selected project, else the first one. */
export function currentProjectOf(state: AppState | undefined, selectedId: string): ProjectDocument | undefined {
    if (!state) return undefined;
    return state.projects.find((project) => project.id === selectedId) ?? state.projects[0];
}

/** The job shown for `project`: its first job that is not a graphics cache. */
export function currentJobOf(state: AppState | undefined, project: ProjectDocument | undefined): LocalJob | undefined {
    if (!state || !project) return undefined;
    return state.jobs.find((job) => job.projectId === project.id && job.kind !== "graphics-cache");
}
