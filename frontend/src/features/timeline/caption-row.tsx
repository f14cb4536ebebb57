// The caption row: its head and the captions that start within the timeline.
import { memo, useMemo } from "react";
import { formatClock } from "../../bridge/media-url";
import { translate } from "../../language/language";
import type { Caption, Timeline } from "../../model/timeline";
import { Icon } from "../../ui/icon";
import { captionAnchorIds, captionGroups, drawnCaptions, shifted } from "./edits/drawn-layout";
import type { DrawnWindow } from "../../ui/drawn-window";
import { EditableName } from "./editable-name";
import { minBlockWidth } from "./edits/view-scale";

interface CaptionHeadProps {
    name: string | undefined;
    showCaptions: boolean;
    busy: boolean;
    onRename: (name: string) => void;
    onToggleCaptions: () => void;
}

export function CaptionHead({ name, showCaptions, busy, onRename, onToggleCaptions }: CaptionHeadProps) {
    const toggle = translate(showCaptions ? "隐藏字幕" : "显示字幕");
    return (
        <div className="timeline-head">
            <EditableName name={name ?? translate("字幕")} fieldLabel="字幕轨道名称" title="点击重命名字幕轨道" disabled={busy} onRename={onRename} />
            <div className="timeline-head__buttons">
                <button type="button" data-hint={toggle} aria-label={toggle} aria-pressed={!showCaptions} onClick={onToggleCaptions}>
                    <Icon name={showCaptions ? "eye" : "eye-off"} size={14} />
                </button>
            </div>
        </div>
    );
}

interface CaptionLaneProps {
    /** The timeline the blocks are laid out from, and the one shown (a drag's preview of it). */
    laidOut: Timeline;
    shown: Timeline;
    duration: number;
    zoom: number;
    inSight: DrawnWindow;
    selected: readonly string[];
}

/** The captions in sight, in runs that move under one transform each. */
export function CaptionLane({ laidOut, shown, duration, zoom, inSight, selected }: CaptionLaneProps) {
    const chosen = useMemo(() => new Set(selected), [selected]);
    const groups = useMemo(() => captionGroups(drawnCaptions(laidOut, shown), captionAnchorIds(laidOut)), [laidOut, shown]);
    return (
        <div className="timeline-lane timeline-lane--captions" data-lane="">
            {groups.map((group) => (
                <CaptionRun
                    key={group.key}
                    captions={group.captions}
                    shift={group.shift}
                    duration={duration}
                    zoom={zoom}
                    from={inSight.from}
                    to={inSight.to}
                    chosen={chosen}
                />
            ))}
        </div>
    );
}

interface CaptionRunProps {
    captions: readonly Caption[];
    shift: number;
    duration: number;
    zoom: number;
    from: number;
    to: number;
    chosen: ReadonlySet<string>;
}

const sameItems = <T,>(a: readonly T[], b: readonly T[]) => a === b || (a.length === b.length && a.every((item, index) => item === b[index]));

/**
 * The captions of a run to draw: those in sight and before the end of the
 * timeline and, of those that start on one pixel, only the first: the others
 * lie under its block (at a small zoom thousands share a few pixels).
 */
function drawnInRun(captions: readonly Caption[], shift: number, duration: number, zoom: number, from: number, to: number): Caption[] {
    const drawn: Caption[] = [];
    let lastPixel = -Infinity;
    for (const caption of captions) {
        const start = caption.start + shift;
        if (start >= duration || start >= to || caption.end + shift <= from) continue;
        const pixel = Math.floor(caption.start * zoom);
        if (pixel === lastPixel) continue;
        lastPixel = pixel;
        drawn.push(caption);
    }
    return drawn;
}

const CaptionRun = memo(
    function CaptionRun({ captions, shift, duration, zoom, from, to, chosen }: CaptionRunProps) {
        const drawn = drawnInRun(captions, shift, duration, zoom, from, to);
        if (drawn.length === 0) return null;
        const origin = captions[0]!.start;
        const end = Math.max(...drawn.map((caption) => Math.max(caption.end, caption.start + minBlockWidth / zoom)));
        // The box spans its own captions only, so that a run moved on a layer
        // of its own composites no more than it draws.
        return (
            <div className="timeline-caption-run" style={{ left: origin * zoom, width: (end - origin) * zoom, ...shifted(shift * zoom) }}>
                <CaptionBlocks captions={drawn} origin={origin} zoom={zoom} chosen={chosen} />
            </div>
        );
    },
    (before, after) =>
        sameItems(before.captions, after.captions) &&
        before.shift === after.shift &&
        before.duration === after.duration &&
        before.zoom === after.zoom &&
        before.from === after.from &&
        before.to === after.to &&
        before.chosen === after.chosen,
);

interface CaptionBlocksProps {
    captions: readonly Caption[];
    /** Where the run's box starts, in seconds. */
    origin: number;
    zoom: number;
    chosen: ReadonlySet<string>;
}

const CaptionBlocks = memo(
    function CaptionBlocks({ captions, origin, zoom, chosen }: CaptionBlocksProps) {
        return captions.map((caption) => (
            <div
                key={caption.id}
                className={chosen.has(caption.id) ? "timeline-caption is-selected" : "timeline-caption"}
                data-caption-id={caption.id}
                style={{ left: (caption.start - origin) * zoom, width: Math.max(minBlockWidth, (caption.end - caption.start) * zoom) }}
                data-hint={`${caption.text} · ${formatClock(caption.start)}`}
                aria-description={`${caption.text} · ${formatClock(caption.start)}`}
            >
                <span className="truncate">{caption.text}</span>
            </div>
        ));
    },
    (before, after) =>
        sameItems(before.captions, after.captions) && before.origin === after.origin && before.zoom === after.zoom && before.chosen === after.chosen,
);
