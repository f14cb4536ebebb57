// The media bin's calls that run beside the labelled operations: revealing a
// file, opening a credit's page, renaming an asset from its dialog.
import type { Bridge } from "../bridge/bridge";
import { adopt, currentProject, setNotice } from "../store/app-store";
import { failureMessage, stripInvokeError } from "./failures";

export type MediaCommands = ReturnType<typeof createMediaCommands>;

export function createMediaCommands(bridge: Bridge) {
    return {
        /** Shows the asset's file in the file manager; a failure goes to the toast under the entry's label. */
        revealAsset: (assetId: string) => {
            const open = currentProject();
            if (!open) return;
            bridge.revealAsset(open.id, assetId).catch((error: unknown) => setNotice(failureMessage("在访达中显示", error)));
        },
        /** Opens a page in the user's browser; a refused address goes to the toast. */
        openUrl: (url: string) => {
            bridge.openUrl(url).catch((error: unknown) => setNotice(stripInvokeError(error)));
        },
        /** Renames an asset of the project as read at `revision`; the dialog shows a failure. */
        renameAsset: async (projectId: string, revision: number, assetId: string, name: string) => {
            adopt(await bridge.renameAsset(projectId, revision, assetId, name));
        },
    };
}
