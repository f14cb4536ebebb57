// The current project as commands read it: `hasOpenProject` is their
// enabled test, `openProject` what they then work on.
import type { Project } from "../model/project";
import { currentProject } from "../store/app-store";

export const hasOpenProject = (): boolean => currentProject() !== undefined;

/** The current project; a command that runs without one is a fault of its enabled test. */
export function openProject(): Project {
    const open = currentProject();
    if (!open) throw new Error("no project is open");
    return open;
}
