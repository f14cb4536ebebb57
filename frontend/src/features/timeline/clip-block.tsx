// One clip on its lane: a block classed by its asset's kind, with
// thumbnails or a waveform, its label and length, and two trim handles.
import { memo } from "react";
import { assetThumbnailUrl, formatClock } from "../../bridge/media-url";
import { translate } from "../../language/language";
import { isMotionGraphic, type Asset } from "../../model/asset";
import type { Clip } from "../../model/timeline";
import { WaveformImage } from "../../ui/waveform-image";
import { shifted } from "./edits/drawn-layout";
import { minBlockWidth } from "./edits/view-scale";

interface ClipBlockProps {
    clip: Clip;
    /** Seconds the block is shifted by while a drag runs; its place and title stay as laid out. */
    shift: number;
    asset: Asset;
    projectId: string;
    zoom: number;
    selected: boolean;
    onPrepareWaveform: (assetId: string) => Promise<boolean>;
}

/** Whether two clips draw the same block. */
const sameBlock = (a: Clip, b: Clip) =>
    a === b ||
    (a.id === b.id && a.at === b.at && a.in === b.in && a.out === b.out && a.label === b.label && a.enabled === b.enabled && a.assetId === b.assetId);

/** A block drawn again only when its clip's geometry, its asset or its state changed. */
export const ClipBlock = memo(
    ClipBlockView,
    (before, after) =>
        sameBlock(before.clip, after.clip) &&
        before.shift === after.shift &&
        before.zoom === after.zoom &&
        before.selected === after.selected &&
        before.projectId === after.projectId &&
        before.asset === after.asset &&
        before.onPrepareWaveform === after.onPrepareWaveform,
);

function ClipBlockView({ clip, shift, asset, projectId, zoom, selected, onPrepareWaveform }: ClipBlockProps) {
    const length = clip.out - clip.in;
    const graphic = isMotionGraphic(asset);
    const label = clip.label ?? "";
    const disabled = clip.enabled === false;
    const classes = ["timeline-clip", `timeline-clip--${graphic ? "graphic" : asset.kind}`, selected ? "is-selected" : "", disabled ? "is-disabled" : ""];
    return (
        <div
            className={classes.filter(Boolean).join(" ")}
            data-clip-id={clip.id}
            style={{ left: clip.at * zoom, width: Math.max(minBlockWidth, length * zoom), ...shifted(shift * zoom) }}
            data-hint={`${label} · ${formatClock(clip.at)} · ${formatClock(length)}`}
            aria-description={`${label} · ${formatClock(clip.at)} · ${formatClock(length)}`}
            aria-label={`片段 ${label}`}
            aria-selected={selected}
            role="option"
        >
            {asset.kind === "audio" ? (
                <WaveformImage
                    className="timeline-clip__waveform"
                    projectId={projectId}
                    assetId={asset.id}
                    prepare={onPrepareWaveform}
                    // The whole source's picture, moved so that the clip shows its own part.
                    style={{ width: `${((asset.duration ?? length) / length) * 100}%`, left: `${(-clip.in / length) * 100}%` }}
                />
            ) : (
                <div className="timeline-clip__thumbs" style={{ backgroundImage: `url(${JSON.stringify(assetThumbnailUrl(projectId, asset))})` }} />
            )}
            <div className="timeline-clip__text">
                <span className="timeline-clip__label">
                    {disabled ? translate("已停用 · ") : ""}
                    {label}
                </span>
                <span className="timeline-clip__length">{formatClock(length)}</span>
            </div>
            <div
                className="timeline-clip__edge timeline-clip__edge--start"
                data-edge="start"
                data-hint={translate("拖动裁剪开头")}
                aria-label={translate("拖动裁剪开头")}
            />
            <div
                className="timeline-clip__edge timeline-clip__edge--end"
                data-edge="end"
                data-hint={translate("拖动裁剪结尾")}
                aria-label={translate("拖动裁剪结尾")}
            />
        </div>
    );
}
