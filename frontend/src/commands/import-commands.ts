// Media into the open project, from the file dialog or dropped on the
// window, into a new untitled project when none is open; and an asset
// removed from it.
import type { Bridge } from "../bridge/bridge";
import { translate } from "../language/language";
import type { Project } from "../model/project";
import { adopt, currentProject, selectProject } from "../store/app-store";
import { freshRevision } from "./fresh-revision";
import { defineCommand, type CommandContext } from "./page-command";
import { hasOpenProject, openProject } from "./open-project";

/** The open project, or a new untitled one adopted and selected: the import goes into it even when the import then fails. */
async function openOrCreateProject(bridge: Bridge): Promise<Project> {
    const open = currentProject();
    if (open) return open;
    const created = await bridge.createProject(translate("未命名项目"));
    adopt(created);
    selectProject(created.id);
    return created;
}

export const importMedia = defineCommand({
    name: "importMedia",
    label: { texts: ["正在导入素材"] },
    busy: true,
    perform: async ({ bridge }: CommandContext) => {
        const target = await openOrCreateProject(bridge);
        return bridge.importAssets(target.id, target.revision);
    },
    after: (imported) => {
        if (imported) selectProject(imported.id);
    },
});

export const importDroppedPaths = defineCommand({
    name: "importDroppedPaths",
    label: { texts: ["正在导入素材"] },
    busy: true,
    perform: async ({ bridge }: CommandContext, paths: string[]) => {
        const target = await openOrCreateProject(bridge);
        return bridge.importAssetPaths(target.id, target.revision, paths);
    },
});

export const removeProjectAsset = defineCommand({
    name: "removeProjectAsset",
    label: { texts: ["移除素材"] },
    busy: true,
    enabled: hasOpenProject,
    perform: async ({ bridge }: CommandContext, assetId: string) => {
        const open = openProject();
        // The newest revision the backend knows, else the held one.
        const revision = (await freshRevision(bridge, open)) ?? open.revision;
        return bridge.removeAsset(open.id, revision, assetId);
    },
});
