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

/** The held view overlaid with a refresh result; projects follow the result, each kept when the held copy is newer. */
export function mergeRefresh(held: Backend | undefined, result: Partial<Backend>): Backend | undefined {
    if (!held) return undefined;
    const heldById = new Map(held.projects.map((project) => [project.id, project]));
    const projects = (result.projects ?? held.projects).map((project) => {
        const heldCopy = heldById.get(project.id);
        return heldCopy && !isNotOlder(project, heldCopy) ? heldCopy : project;
    });
    return { ...held, ...result, projects };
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
