// The timeline pane: the tool row, the range bar, the scrolled rows of
// heads and lanes under the ruler, the playhead, the hint and the dialogs.
import { useRef, useState } from "react";
import { translate, translateMessage } from "../../language/language";
import { timelineDuration, type Track } from "../../model/timeline";
import { CaptionHead, CaptionLane } from "./caption-row";
import { DeleteTrackDialog } from "./delete-track-dialog";
import { drawnWindow, nothingDrawn } from "../../ui/drawn-window";
import { snapPoints, snapTime } from "./edits/snapping";
import { timeAt } from "./gesture-geometry";
import { RangeBar } from "./range-bar";
import { ShortcutsDialog } from "./shortcuts-dialog";
import type { TimelineEditorProps } from "./timeline-editor-props";
import { TimelineRows } from "./timeline-rows";
import { ToolRow } from "./tool-row";
import { useTimelineEditor } from "./use-timeline-editor";
import { useTimelineGestures } from "./use-timeline-gestures";
import { useTimelineKeys } from "./use-timeline-keys";
import { useTimelineView } from "./use-timeline-view";
import "./timeline.css";

export function TimelineEditor(props: TimelineEditorProps) {
    const root = useRef<HTMLDivElement>(null);
    const scroller = useRef<HTMLDivElement>(null);
    const content = useRef<HTMLDivElement>(null);
    const panHeld = useRef(false);
    const model = useTimelineEditor(props);
    const view = useTimelineView(scroller, model);
    const gestures = useTimelineGestures({ model, zoom: view.zoom, scroller, content, panHeld });
    const [shortcutsOpen, setShortcutsOpen] = useState(false);
    const [trackToDelete, setTrackToDelete] = useState<Track>();
    const { edits, shown } = model;

    useTimelineKeys(
        root,
        {
            busy: props.busy,
            canUndo: props.canUndo,
            time: props.time,
            duration: model.duration,
            fps: model.fps,
            zoom: view.zoom,
            gestureRunning: gestures.isActive,
            cancelGesture: gestures.cancel,
            togglePlayback: props.onTogglePlayback,
            seek: view.seekInSight,
            zoomBy: view.zoomBy,
            fit: view.fit,
            undo: props.onUndo,
            split: edits.split,
            mark: edits.mark,
            trim: edits.trimToPlayhead,
            remove: edits.deleteSelection,
            clearMarks: edits.clearMarks,
        },
        panHeld,
    );

    const deleteTrack = (track: Track) => {
        const count = (shown.clips ?? []).filter((clip) => clip.trackId === track.id).length;
        if (count === 0) edits.removeTrack(track.id, false);
        else setTrackToDelete(track);
    };
    const onDrop =
        props.onDropAsset && !props.busy
            ? (trackId: string) => (assetId: string, clientX: number) => {
                  if (!content.current) return;
                  const time = timeAt(content.current, clientX, view.zoom);
                  const snapped = model.snapping ? snapTime(time, snapPoints(shown.clips ?? [], props.time, new Set()), view.zoom, model.fps) : time;
                  props.onDropAsset?.(assetId, Math.max(0, snapped), trackId);
              }
            : undefined;
    const markSet = model.marks.in !== undefined || model.marks.out !== undefined;
    // Captions after the end of what is drawn are not drawn.
    const shownDuration = timelineDuration(shown);
    const captionRow = (shown.captions ?? []).some((caption) => caption.start < shownDuration);
    const inSight = view.measured ? drawnWindow(view.from, view.to) : nothingDrawn;

    return (
        <div
            ref={root}
            className="timeline"
            tabIndex={0}
            aria-label={translate("时间轴")}
            onFocus={props.onActivate}
            onPointerDownCapture={(event) => {
                if (!(event.target as Element).closest("button, input")) root.current?.focus({ preventScroll: true });
            }}
        >
            <ToolRow model={model} zoom={view.zoom} onZoom={view.zoomAround} onFit={view.fit} onShortcuts={() => setShortcutsOpen(true)} />
            {markSet && <RangeBar model={model} />}
            <div ref={scroller} className="timeline-scroller" onPointerDown={gestures.onPointerDown}>
                <TimelineRows
                    contentRef={content}
                    model={model}
                    view={view}
                    inSight={inSight}
                    marquee={gestures.marquee}
                    captionRow={
                        captionRow
                            ? {
                                  head: (
                                      <CaptionHead
                                          name={shown.captionTrackName}
                                          showCaptions={props.showCaptions}
                                          busy={props.busy}
                                          onRename={edits.renameCaptionTrack}
                                          onToggleCaptions={props.onToggleCaptions}
                                      />
                                  ),
                                  lane: (
                                      <CaptionLane
                                          laidOut={model.laidOut}
                                          shown={shown}
                                          duration={model.duration}
                                          zoom={view.zoom}
                                          inSight={inSight}
                                          selected={model.captionSelection}
                                      />
                                  ),
                              }
                            : undefined
                    }
                    onDeleteTrack={deleteTrack}
                    onDrop={onDrop}
                />
            </div>
            <div className="timeline-hint" role="status">
                {model.hint ? translateMessage(model.hint) : ""}
            </div>
            {shortcutsOpen && <ShortcutsDialog onClose={() => setShortcutsOpen(false)} />}
            {trackToDelete && (
                <DeleteTrackDialog
                    name={trackToDelete.name ?? ""}
                    clipCount={(shown.clips ?? []).filter((clip) => clip.trackId === trackToDelete.id).length}
                    onCancel={() => setTrackToDelete(undefined)}
                    onConfirm={() => {
                        edits.removeTrack(trackToDelete.id, true);
                        setTrackToDelete(undefined);
                    }}
                />
            )}
        </div>
    );
}
