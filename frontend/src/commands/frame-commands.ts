// The page's commands as the screens call them: each record of the registry
// bound to the one path, grouped as the screens reach them, beside the
// store's own view changes (seeking, previews, the toast), which do no work
// of their own.
import type { Bridge } from "../bridge/bridge";
import { failureMessage } from "../failures/failure-text";
import { backToTimeline, dismissJob, playFrom, previewAsset, previewTemplate, seekTo, setBusyLabel, setNotice } from "../store/app-store";
import { applyProposal, sendToAgent } from "./assistant-commands";
import { cancelJob, openProjectFolder, reveal, startExport } from "./export-commands";
import { importDroppedPaths, importMedia, removeProjectAsset } from "./import-commands";
import { openUrl, renameAsset, revealAsset } from "./media-commands";
import type { CommandContext, PageCommand } from "./page-command";
import { prepareWaveform, requestCompatiblePreview } from "./preview-commands";
import { createProject, deleteProject, openListedProject, openProjectFolderOf, renameProject } from "./project-commands";
import { commandContext } from "./run-command";
import { commitTimeline, saveGraphic, undoLast } from "./timeline-commands";
import { changeCaptions, highlightCaptions, stopTranscription, transcribe } from "./transcript-commands";
import { addAssetToTimeline, addUnusedAssets } from "./workspace-actions";

export type { GraphicArguments } from "./timeline-commands";

export type FrameCommands = ReturnType<typeof createFrameCommands>;

export function createFrameCommands(bridge: Bridge) {
    const context = commandContext(bridge);
    const bind =
        <Args extends unknown[], Answer>(command: PageCommand<Args, Answer>) =>
        (...args: Args) =>
            context.run(command, ...args);

    return {
        /** Runs any record of the registry through the path (keys and tests find records by name). */
        run: context.run as CommandContext["run"],
        commitTimeline: bind(commitTimeline),
        undoLast: bind(undoLast),
        saveGraphic: bind(saveGraphic),
        addAssetToTimeline: bind(addAssetToTimeline),
        addUnusedAssets: bind(addUnusedAssets),
        importMedia: bind(importMedia),
        importDroppedPaths: bind(importDroppedPaths),
        removeProjectAsset: bind(removeProjectAsset),
        startExport: bind(startExport),
        cancelJob: bind(cancelJob),
        reveal: bind(reveal),
        openProjectFolder: bind(openProjectFolder),
        requestCompatiblePreview: bind(requestCompatiblePreview),
        prepareWaveform: bind(prepareWaveform),
        applyProposal: bind(applyProposal),
        sendToAgent: bind(sendToAgent),
        projects: {
            open: bind(openListedProject),
            create: bind(createProject),
            rename: bind(renameProject),
            remove: bind(deleteProject),
            openFolder: bind(openProjectFolderOf),
        },
        media: { revealAsset: bind(revealAsset), openUrl: bind(openUrl), renameAsset: bind(renameAsset) },
        transcript: {
            transcribe: bind(transcribe),
            stopJob: bind(stopTranscription),
            highlight: bind(highlightCaptions),
            changeCaptions: bind(changeCaptions),
        },
        seekTo,
        playFrom,
        backToTimeline,
        previewAsset,
        previewTemplate,
        dismissJob,
        showFailure: (label: string, error: unknown) => setNotice(failureMessage(label, error)),
        onClearNotice: () => setNotice(""),
        setBusy: setBusyLabel,
    };
}
