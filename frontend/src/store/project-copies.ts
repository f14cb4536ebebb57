// The rules by which the page keeps its copies of the projects: a copy is
// replaced only by one with the same or a higher revision. Held copies keep
// no undo history, only whether there is a step to undo.
import { heldCopy, isNotOlder, type Project } from "../model/project";
import type { Job } from "../model/job";
import type { UnchangedProject } from "../model/views";

export interface Backend {
    appVersion: string;
    mediaBaseUrl: string;
    projects: Project[];
    jobs: Job[];
    [member: string]: unknown;
}

/** A refresh answer: a project the page said it holds may come as only its id and revision. */
export interface RefreshResult extends Omit<Partial<Backend>, "projects"> {
    projects?: (Project | UnchangedProject)[];
}

const isUnchanged = (project: Project | UnchangedProject): project is UnchangedProject => "unchanged" in project && project.unchanged === true;

/** The revision of each held project, which a refresh then leaves out. */
export function knownRevisions(held: Backend | undefined): Record<string, number> {
    return Object.fromEntries((held?.projects ?? []).map((project) => [project.id, project.revision]));
}

/**
 * The held view overlaid with a refresh result; projects follow the result,
 * each kept when the held copy is newer or unchanged. A held project the
 * result lacks goes, unless `heldSinceAsked` says the page took it after the
 * refresh was asked: the answer could not know it yet, so it stays at the head.
 */
export function mergeRefresh(
    held: Backend | undefined,
    result: RefreshResult,
    heldSinceAsked: (projectId: string) => boolean = () => false,
): Backend | undefined {
    if (!held) return undefined;
    const heldById = new Map(held.projects.map((project) => [project.id, project]));
    const projects = (result.projects ?? held.projects).flatMap((project) => {
        const kept = heldById.get(project.id);
        // Unchanged, yet not held (a copy dropped meanwhile): the next refresh answers it whole.
        if (isUnchanged(project)) return kept ? [kept] : [];
        return [kept && !isNotOlder(project, kept) ? kept : heldCopy(project)];
    });
    const listedIds = new Set(projects.map((project) => project.id));
    projects.unshift(...held.projects.filter((project) => !listedIds.has(project.id) && heldSinceAsked(project.id)));
    // An idle poll changes nothing, so that nothing that reads the view is drawn again.
    const jobs = result.jobs && JSON.stringify(result.jobs) === JSON.stringify(held.jobs) ? held.jobs : result.jobs;
    const same = projects.length === held.projects.length && projects.every((project, index) => project === held.projects[index]);
    const merged = { ...held, ...result, projects: same ? held.projects : projects, jobs: jobs ?? held.jobs } as Backend;
    const changed = Object.keys(merged).some((key) => merged[key] !== held[key]);
    return changed ? merged : held;
}

/** `project` at the head of the projects, unless the held copy has a higher revision. */
export function adoptProject(held: Backend | undefined, project: Project): Backend | undefined {
    if (!held) return held;
    const kept = held.projects.find((candidate) => candidate.id === project.id);
    if (!isNotOlder(project, kept)) return held;
    return { ...held, projects: [heldCopy(project), ...held.projects.filter((candidate) => candidate.id !== project.id)] };
}

/** The selected project, else the first one. */
export function currentProjectOf(backend: Backend | undefined, selectedId: string): Project | undefined {
    if (!backend) return undefined;
    return backend.projects.find((project) => project.id === selectedId) ?? backend.projects[0];
}
