// What the timeline editor is given: the open project's timeline and the
// handlers through which every change leaves it.
import type { ExportRange } from "../../bridge/operations";
import type { Asset } from "../../model/asset";
import type { Timeline } from "../../model/timeline";

export interface TimelineEditorProps {
    projectId: string;
    revision: number;
    timeline: Timeline;
    assets: readonly Asset[];
    /** The playhead, in seconds. */
    time: number;
    busy: boolean;
    selectedClipId: string;
    selectedClipIds: readonly string[];
    showCaptions: boolean;
    canUndo: boolean;
    onActivate: () => void;
    onSelect: (clipId: string, seekToClip?: boolean) => void;
    onToggleSelect: (clipId: string) => void;
    onSelectMany: (clipIds: readonly string[]) => void;
    onSeek: (time: number) => void;
    onPlayAt: (time: number) => void;
    onExportRange: (range: ExportRange) => void;
    /** Sends the whole new timeline; answers whether it was taken. */
    onChange: (timeline: Timeline, reason: string) => Promise<boolean>;
    onUndo: () => void;
    /** Absent while nothing places dropped media. */
    onDropAsset?: (assetId: string, time: number, trackId: string) => void;
    onEditGraphic: (assetId: string) => void;
    onToggleCaptions: () => void;
    onTogglePlayback: () => void;
    /** Makes an asset's waveform image again; answers whether it is there. */
    onPrepareWaveform: (assetId: string) => Promise<boolean>;
}
