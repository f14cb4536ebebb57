// The scrolled content: the ruler row, the caption row, the tracks in their
// display order, the marked range, the playhead and the marquee.
import { useMemo, type ReactNode, type RefObject } from "react";
import { translate } from "../../language/language";
import type { Track } from "../../model/timeline";
import { drawnClips, type DrawnClip } from "./edits/drawn-layout";
import type { DrawnWindow } from "../../ui/drawn-window";
import { headWidth } from "./edits/view-scale";
import { TimelineRuler } from "./timeline-ruler";
import { TrackHead } from "./track-head";
import { TrackLane } from "./track-lane";
import type { TimelineEditorModel } from "./use-timeline-editor";
import type { MarqueeBox } from "./use-timeline-gestures";
import type { TimelineView } from "./use-timeline-view";

interface TimelineRowsProps {
    contentRef: RefObject<HTMLDivElement | null>;
    model: TimelineEditorModel;
    view: TimelineView;
    inSight: DrawnWindow;
    marquee?: MarqueeBox;
    captionRow?: { head: ReactNode; lane: ReactNode };
    onDeleteTrack: (track: Track) => void;
    onDrop?: (trackId: string) => (assetId: string, clientX: number) => void;
}

const noClips: DrawnClip[] = [];

/** Video tracks with the last on top, then the audio tracks. */
export function displayOrder(tracks: readonly Track[]): Track[] {
    return [...tracks.filter((track) => track.kind === "video").reverse(), ...tracks.filter((track) => track.kind === "audio")];
}

export function TimelineRows({ contentRef, model, view, inSight, marquee, captionRow, onDeleteTrack, onDrop }: TimelineRowsProps) {
    const { shown, laidOut, props, edits, assetsById, marks } = model;
    const { zoom } = view;
    const selected = useMemo(() => new Set(props.selectedClipIds), [props.selectedClipIds]);
    const clips = shown.clips ?? [];
    const byTrack = useMemo(() => {
        const lanes = new Map<string, DrawnClip[]>();
        for (const drawn of drawnClips(laidOut, shown)) lanes.set(drawn.clip.trackId, [...(lanes.get(drawn.clip.trackId) ?? []), drawn]);
        return lanes;
    }, [laidOut, shown]);
    const markSet = marks.in !== undefined || marks.out !== undefined;
    return (
        <div ref={contentRef} className="timeline-content" style={{ width: headWidth + view.contentWidth }}>
            <div className="timeline-row timeline-row--ruler">
                <div className="timeline-corner" />
                <TimelineRuler zoom={zoom} fps={model.fps} from={view.from} to={view.to} />
            </div>
            {captionRow && (
                <div className="timeline-row timeline-row--captions" data-row="captions">
                    {captionRow.head}
                    {captionRow.lane}
                </div>
            )}
            {displayOrder(shown.tracks ?? []).map((track) => (
                <div key={track.id} className={`timeline-row timeline-row--${track.kind}`} data-row={track.id}>
                    <TrackHead
                        track={track}
                        busy={props.busy}
                        onRename={(name) => edits.renameTrack(track.id, name)}
                        onToggle={(flag) => edits.toggleTrack(track.id, flag)}
                        onDelete={() => onDeleteTrack(track)}
                    />
                    <TrackLane
                        track={track}
                        clips={byTrack.get(track.id) ?? noClips}
                        assetsById={assetsById}
                        projectId={props.projectId}
                        zoom={zoom}
                        inSight={inSight}
                        selected={selected}
                        onDrop={onDrop?.(track.id)}
                        onPrepareWaveform={props.onPrepareWaveform}
                    />
                </div>
            ))}
            {clips.length === 0 && <div className="timeline-empty">{translate("拖入素材，或点击素材上的「＋」添加")}</div>}
            {markSet && (
                <div
                    className="timeline-marked"
                    style={{ left: headWidth + model.range.in * zoom, width: Math.max(0, model.range.out - model.range.in) * zoom }}
                />
            )}
            <div className="timeline-playhead" style={{ left: headWidth + props.time * zoom }}>
                <div className="timeline-playhead__handle" data-playhead="" data-hint={translate("拖动播放头")} aria-label={translate("拖动播放头")} />
            </div>
            {marquee && (
                <div
                    className="timeline-marquee"
                    style={{ left: headWidth + marquee.from * zoom, width: (marquee.to - marquee.from) * zoom, top: marquee.top, height: marquee.height }}
                />
            )}
        </div>
    );
}
