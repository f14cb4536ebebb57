// The rules by which the page keeps its copies of the projects: a copy is
// replaced only by one with the same or a higher revision.
import { isNotOlder, type Project } from "../model/project";
import type { Job } from "../model/job";

export interface Backend {
    appVersion: string;
    mediaBaseUrl: string;
    projects: Project[];
    jobs: Job[];
    [member: string]: unknown;
}

/**
 * The held view overlaid with a refresh result; projects follow the result,
 * each kept when the held copy is newer. A held project the result lacks
 * goes, unless `heldSinceAsked` says the page took it after the refresh was
 * asked: the answer could not know it yet, so it stays at the head.
 */
export function mergeRefresh(
    held: Backend | undefined,
    result: Partial<Backend>,
    heldSinceAsked: (projectId: string) => boolean = () => false,
): Backend | undefined {
    if (!held) return undefined;
    const heldById = new Map(held.projects.map((project) => [project.id, project]));
    const listed = (result.projects ?? held.projects).map((project) => {
        const heldCopy = heldById.get(project.id);
        return heldCopy && !isNotOlder(project, heldCopy) ? heldCopy : project;
    });
    const listedIds = new Set(listed.map((project) => project.id));
    const unknownToAnswer = held.projects.filter((project) => !listedIds.has(project.id) && heldSinceAsked(project.id));
    return { ...held, ...result, projects: [...unknownToAnswer, ...listed] };
}

/** `project` at the head of the projects, unless the held copy has a higher revision. */
export function adoptProject(held: Backend | undefined, project: Project): Backend | undefined {
    if (!held) return held;
    const heldCopy = held.projects.find((candidate) => candidate.id === project.id);
    if (!isNotOlder(project, heldCopy)) return held;
    return { ...held, projects: [project, ...held.projects.filter((candidate) => candidate.id !== project.id)] };
}

/** The selected project, else the first one. */
export function currentProjectOf(backend: Backend | undefined, selectedId: string): Project | undefined {
    if (!backend) return undefined;
    return backend.projects.find((project) => project.id === selectedId) ?? backend.projects[0];
}
