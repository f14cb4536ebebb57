// The media bin's calls that run beside the busy commands: revealing a
// file, opening a credit's page, renaming an asset from its dialog.
import { defineCommand, type CommandContext } from "./page-command";
import { hasOpenProject, openProject } from "./open-project";

/** Shows the asset's file in the file manager; a failure goes to the toast under the entry's label. */
export const revealAsset = defineCommand({
    name: "media.revealAsset",
    label: { texts: ["在访达中显示"] },
    enabled: hasOpenProject,
    perform: async ({ bridge }: CommandContext, assetId: string) => {
        await bridge.revealAsset(openProject().id, assetId);
    },
});

/** Opens a page in the user's browser; a refused address goes to the toast. */
export const openUrl = defineCommand({
    name: "media.openUrl",
    perform: async ({ bridge }: CommandContext, url: string) => {
        await bridge.openUrl(url);
    },
});

/** Renames an asset of the project as read at `revision`; the dialog shows a failure. */
export const renameAsset = defineCommand({
    name: "media.renameAsset",
    failure: "caller",
    perform: ({ bridge }: CommandContext, projectId: string, revision: number, assetId: string, name: string) =>
        bridge.renameAsset(projectId, revision, assetId, name),
});
