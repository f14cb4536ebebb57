// The project list's edits. They are not busy commands: the list's dialog
// shows their progress and failures.
import type { Project } from "../model/project";
import { changePanels, removeProject, selectProject } from "../store/app-store";
import { freshRevision } from "./fresh-revision";
import { defineCommand, type CommandContext } from "./page-command";

function showProject(projectId: string): void {
    selectProject(projectId);
    changePanels({ projectListOpen: false });
}

export const openListedProject = defineCommand({
    name: "project.open",
    failure: "caller",
    perform: (_context: CommandContext, projectId: string) => showProject(projectId),
});

export const createProject = defineCommand({
    name: "project.create",
    failure: "caller",
    perform: ({ bridge }: CommandContext, name: string) => bridge.createProject(name),
    after: (created) => showProject(created.id),
});

export const renameProject = defineCommand({
    name: "project.rename",
    failure: "caller",
    perform: async ({ bridge }: CommandContext, project: Project, name: string) => {
        const revision = (await freshRevision(bridge, project)) ?? project.revision;
        return bridge.renameProject(project.id, revision, name);
    },
});

/** Deletes `project`; a stale revision is tried once more, and a project already gone counts as deleted. */
export const deleteProject = defineCommand({
    name: "project.remove",
    failure: "caller",
    perform: async ({ bridge }: CommandContext, project: Project) => {
        const revision = await freshRevision(bridge, project);
        if (revision === undefined) return;
        try {
            await bridge.deleteProject(project.id, revision);
        } catch {
            const retried = await freshRevision(bridge, project);
            if (retried !== undefined) await bridge.deleteProject(project.id, retried);
        }
    },
    after: (_answer, project) => removeProject(project.id),
});

export const openProjectFolderOf = defineCommand({
    name: "project.openFolder",
    failure: "caller",
    perform: async ({ bridge }: CommandContext, projectId: string) => {
        await bridge.openProjectFolder(projectId);
    },
});
