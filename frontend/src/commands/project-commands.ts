// The project list's edits. They run beside the labelled operations, not
// through `runCommand`: the list's dialog shows their progress and failures.
import type { Bridge } from "../bridge/bridge";
import type { Project } from "../model/project";
import { adopt, changePanels, removeProject, selectProject } from "../store/app-store";

export type ProjectCommands = ReturnType<typeof createProjectCommands>;

export function createProjectCommands(bridge: Bridge) {
    /** The project's revision as the backend knows it now; undefined when it no longer lists it, the held one when asking fails. */
    async function freshRevision(project: Project): Promise<number | undefined> {
        const view = await bridge.refresh().catch(() => undefined);
        if (!view) return project.revision;
        return view.projects.find((listed) => listed.id === project.id)?.revision;
    }

    const open = (projectId: string) => {
        selectProject(projectId);
        changePanels({ projectListOpen: false });
    };

    return {
        open,
        create: async (name: string) => {
            const created = await bridge.createProject(name);
            adopt(created);
            open(created.id);
        },
        rename: async (project: Project, name: string) => {
            const revision = (await freshRevision(project)) ?? project.revision;
            adopt(await bridge.renameProject(project.id, revision, name));
        },
        /** Deletes `project`; a stale revision is tried once more, and a project already gone counts as deleted. */
        remove: async (project: Project) => {
            const revision = await freshRevision(project);
            if (revision !== undefined) {
                try {
                    await bridge.deleteProject(project.id, revision);
                } catch {
                    const retried = await freshRevision(project);
                    if (retried !== undefined) await bridge.deleteProject(project.id, retried);
                }
            }
            removeProject(project.id);
        },
        openFolder: async (projectId: string) => {
            await bridge.openProjectFolder(projectId);
        },
    };
}
