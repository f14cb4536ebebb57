// The editor's own state (marks, caption selection, snapping, the live drag
// preview, the pending preview, the hint) and the edits bound to it. Each
// edit works on a copy and leaves through `commit`, which checks it first.
// The editor is remade for each project, so that this state starts afresh.
import { useCallback, useMemo, useState } from "react";
import { isMotionGraphic } from "../../model/asset";
import { timelineFps } from "../../model/frames";
import { timelineDuration, type Timeline } from "../../model/timeline";
import { applyTimelineChange } from "./edits/apply-change";
import { effectiveRange, keepRange, marksWithin, setMark, type Marks } from "./edits/range-marks";
import { rippleDelete, rippleDeleteReason } from "./edits/ripple-delete";
import { splitClip } from "./edits/split-clip";
import { removeTrack, renameTrack, toggleTrack } from "./edits/track-edits";
import { trimClipEdge, type ClipSide } from "./edits/trim-clip";
import type { EditResult } from "./edits/edit-result";
import type { TimelineEditorProps } from "./timeline-editor-props";
import { useHint } from "./use-hint";

interface Pending {
    revision: number;
    timeline: Timeline;
}

export function useTimelineEditor(props: TimelineEditorProps) {
    const { revision, timeline, assets, time, selectedClipId, selectedClipIds } = props;
    const [marks, setMarks] = useState<Marks>({});
    const [captionSelection, setCaptionSelection] = useState<readonly string[]>([]);
    const [snapping, setSnapping] = useState(true);
    const [drag, setDrag] = useState<{ base: Timeline; preview: Timeline }>();
    const [pending, setPending] = useState<Pending>();
    const [hint, showHint] = useHint();

    const pendingShown = pending && pending.revision === revision ? pending.timeline : undefined;
    const shown = drag?.preview ?? pendingShown ?? timeline;
    /** What the blocks are laid out from: the timeline a drag began on, shifted to `shown` by transforms. */
    const laidOut = drag?.base ?? shown;
    /** Shows `preview` live while a drag from `base` runs; nothing ends it. */
    const setDragPreview = useCallback((preview?: Timeline, base?: Timeline) => setDrag(preview ? { preview, base: base ?? preview } : undefined), []);
    const duration = timelineDuration(timeline);
    const fps = timelineFps(timeline);
    const heldMarks = marksWithin(marks, duration);
    const assetsById = useMemo(() => new Map(assets.map((asset) => [asset.id, asset])), [assets]);

    /** Sends `next` in place of the timeline; a refusal becomes the hint and nothing is sent. */
    const commit = useCallback(
        (next: Timeline, reason: string): Promise<boolean> => {
            const checked = applyTimelineChange(timeline, next, assets);
            if (!checked.ok) {
                showHint(checked.message);
                return Promise.resolve(false);
            }
            showHint("");
            return props.onChange(checked.timeline, reason);
        },
        [timeline, assets, showHint, props],
    );
    const commitResult = (result: EditResult, reason: string) =>
        "hint" in result ? (showHint(result.hint), Promise.resolve(false)) : commit(result.timeline, reason);

    const primary = (timeline.clips ?? []).find((clip) => clip.id === selectedClipId);
    const range = effectiveRange(heldMarks, duration, fps);

    const edits = {
        split: () => {
            if (!primary) return showHint("将播放头移到所选片段内再分割");
            void commitResult(splitClip(timeline, primary.id, time), "分割片段");
        },
        trimToPlayhead: (side: ClipSide) => {
            if (!primary) return showHint("将播放头移到所选片段内再裁剪");
            const result = trimClipEdge(timeline, primary, assetsById.get(primary.assetId), side, time);
            if (!("timeline" in result && result.timeline === timeline)) void commitResult(result, side === "start" ? "裁剪片段开头" : "裁剪片段结尾");
        },
        deleteSelection: () => {
            const clipIds = selectedClipIds.length > 0 ? selectedClipIds : selectedClipId ? [selectedClipId] : [];
            const known = new Set((timeline.clips ?? []).map((clip) => clip.id));
            const removing = clipIds.filter((id) => known.has(id)).length + captionSelection.length;
            if (removing === 0) return;
            const next = rippleDelete(timeline, clipIds, assets, captionSelection);
            void commit(next, rippleDeleteReason(removing)).then((done) => done && setCaptionSelection([]));
        },
        mark: (which: "in" | "out") => setMarks(setMark(heldMarks, which, time, duration, fps)),
        clearMarks: () => {
            setMarks({});
            showHint("");
        },
        keep: () => {
            if (!range.usable) return;
            const result = keepRange(timeline, range.in, range.out);
            void commitResult(result, "保留入点至出点").then((done) => {
                if (!done) return;
                setMarks({});
                props.onSeek(0);
            });
        },
        exportRange: () => range.usable && props.onExportRange({ in: range.in, out: range.out }),
        renameTrack: (trackId: string, name: string) => void commit(renameTrack(timeline, trackId, name), "重命名轨道"),
        renameCaptionTrack: (name: string) => void commit({ ...timeline, captionTrackName: name }, "重命名字幕轨道"),
        toggleTrack: (trackId: string, flag: "enabled" | "muted") =>
            void commit(toggleTrack(timeline, trackId, flag), flag === "enabled" ? "切换轨道" : "切换轨道声音"),
        removeTrack: (trackId: string, withClips: boolean) => void commit(removeTrack(timeline, trackId), withClips ? "删除轨道及片段" : "删除空轨道"),
    };

    return {
        props,
        shown,
        laidOut,
        duration,
        fps,
        marks: heldMarks,
        range,
        primary,
        primaryIsGraphic: primary !== undefined && isMotionGraphic(assetsById.get(primary.assetId)),
        assetsById,
        captionSelection,
        setCaptionSelection,
        snapping,
        setSnapping,
        setDragPreview,
        setPending,
        hint,
        showHint,
        commit,
        edits,
    };
}

export type TimelineEditorModel = ReturnType<typeof useTimelineEditor>;
