// Every page command, found by its name or its key.
import { applyProposal, sendToAgent } from "./assistant-commands";
import { cancelJob, openProjectFolder, reveal, startExport } from "./export-commands";
import { importDroppedPaths, importMedia, removeProjectAsset } from "./import-commands";
import { openUrl, renameAsset, revealAsset } from "./media-commands";
import type { KeyPress, PageCommand } from "./page-command";
import { prepareWaveform, requestCompatiblePreview } from "./preview-commands";
import { createProject, deleteProject, openListedProject, openProjectFolderOf, renameProject } from "./project-commands";
import { commitTimeline, saveGraphic, undoLast } from "./timeline-commands";
import { captionAsset, changeCaptions, highlightCaptions, stopTranscription, transcribe } from "./transcript-commands";
import { addAssetToTimeline, addUnusedAssets } from "./workspace-actions";

/** A record whatever its arguments, as the registry lists it. */
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type AnyPageCommand = PageCommand<any, any, any>;

export const pageCommands: readonly AnyPageCommand[] = [
    commitTimeline,
    undoLast,
    saveGraphic,
    addAssetToTimeline,
    addUnusedAssets,
    importMedia,
    importDroppedPaths,
    removeProjectAsset,
    startExport,
    cancelJob,
    reveal,
    openProjectFolder,
    requestCompatiblePreview,
    prepareWaveform,
    applyProposal,
    sendToAgent,
    revealAsset,
    openUrl,
    renameAsset,
    openListedProject,
    createProject,
    renameProject,
    deleteProject,
    openProjectFolderOf,
    transcribe,
    captionAsset,
    stopTranscription,
    highlightCaptions,
    changeCaptions,
];

export function commandNamed(name: string): AnyPageCommand | undefined {
    return pageCommands.find((command) => command.name === name);
}

/** The command whose key test takes the key press, if any. */
export function commandForKey(event: KeyPress): AnyPageCommand | undefined {
    return pageCommands.find((command) => command.key?.(event));
}
