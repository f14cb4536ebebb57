// The timeline editor in the frame's timeline panel, given the open project
// from the store and the frame's commands.
import { useMemo } from "react";
import { useCommands } from "../../commands/commands-context";
import { projectCanUndo, projectMedia } from "../../model/project";
import { emptyTimeline } from "../../model/timeline";
import {
    appStore,
    backToTimeline,
    changePanels,
    playFrom,
    seekTo,
    selectClip,
    selectClips,
    toggleCaptions,
    toggleClipSelection,
    togglePlayback,
} from "../../store/app-store";
import { useBusyLabel, useCurrentProject, usePlayheadTime, useSelection, useShowCaptions } from "../../store/selectors";
import { TimelineEditor } from "./timeline-editor";

const noAssets: never[] = [];

export function TimelinePanel() {
    const commands = useCommands();
    const project = useCurrentProject();
    const time = usePlayheadTime();
    const selection = useSelection();
    const busy = useBusyLabel() !== "";
    const showCaptions = useShowCaptions();
    const media = useMemo(() => (project ? projectMedia(project) : undefined), [project]);
    const timeline = media?.timeline ?? emptyTimeline();
    return (
        <TimelineEditor
            key={project?.id ?? ""}
            projectId={project?.id ?? ""}
            revision={project?.revision ?? 0}
            timeline={timeline}
            assets={media?.assets ?? noAssets}
            time={time}
            busy={busy}
            selectedClipId={selection.clipId}
            selectedClipIds={selection.clipIds}
            showCaptions={showCaptions}
            canUndo={project ? projectCanUndo(project) : false}
            onActivate={() => {
                const { preview } = appStore.get();
                if (preview.assetId || preview.templateId) backToTimeline();
            }}
            onSelect={(clipId, seekToClip = true) => {
                selectClip(clipId);
                const clip = timeline.clips?.find((item) => item.id === clipId);
                if (seekToClip && clip) seekTo(clip.at);
            }}
            onToggleSelect={toggleClipSelection}
            onSelectMany={selectClips}
            onSeek={seekTo}
            onPlayAt={playFrom}
            onExportRange={(range) => void commands.startExport(range)}
            onChange={commands.commitTimeline}
            onUndo={() => void commands.undoLast()}
            onDropAsset={(assetId, at, trackId) => void commands.addAssetToTimeline(assetId, at, trackId)}
            onEditGraphic={(assetId) => changePanels({ templateEditor: { assetId } })}
            onToggleCaptions={toggleCaptions}
            onTogglePlayback={togglePlayback}
            onPrepareWaveform={commands.prepareWaveform}
        />
    );
}
