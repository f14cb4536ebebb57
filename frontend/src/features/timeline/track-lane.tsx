// A track's lane: the clips in sight, and the drop target for media from the bin.
import { useState, type DragEvent } from "react";
import type { Asset } from "../../model/asset";
import { carriesAsset, droppedAssetId } from "../../model/asset-drag";
import { clipEnd, type Track } from "../../model/timeline";
import { ClipBlock } from "./clip-block";
import type { DrawnClip } from "./edits/drawn-layout";
import type { DrawnWindow } from "../../ui/drawn-window";

interface TrackLaneProps {
    track: Track;
    clips: readonly DrawnClip[];
    assetsById: ReadonlyMap<string, Asset>;
    projectId: string;
    zoom: number;
    /** The seconds drawn; blocks outside are left out. */
    inSight: DrawnWindow;
    selected: ReadonlySet<string>;
    /** Undefined while drops are not taken. */
    onDrop?: (assetId: string, clientX: number) => void;
    onPrepareWaveform: (assetId: string) => Promise<boolean>;
}

export function TrackLane({ track, clips, assetsById, projectId, zoom, inSight, selected, onDrop, onPrepareWaveform }: TrackLaneProps) {
    const [target, setTarget] = useState(false);
    const accepts = (event: DragEvent) => onDrop !== undefined && carriesAsset(event.dataTransfer);
    const over = (event: DragEvent) => {
        if (!accepts(event)) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = "copy";
        setTarget(true);
    };
    const classes = ["timeline-lane", `timeline-lane--${track.kind}`, track.enabled === false ? "is-hidden" : "", target ? "is-drop-target" : ""];
    return (
        <div
            className={classes.filter(Boolean).join(" ")}
            data-lane=""
            data-track-id={track.id}
            onDragEnter={over}
            onDragOver={over}
            onDragLeave={() => setTarget(false)}
            onDrop={(event) => {
                setTarget(false);
                const assetId = droppedAssetId(event.dataTransfer);
                if (!onDrop || !assetId) return;
                event.preventDefault();
                onDrop(assetId, event.clientX);
            }}
        >
            {clips.map(({ clip, shift }) => {
                const asset = assetsById.get(clip.assetId);
                if (!asset || clip.at + shift >= inSight.to || clipEnd(clip) + shift <= inSight.from) return null;
                return (
                    <ClipBlock
                        key={clip.id}
                        clip={clip}
                        shift={shift}
                        asset={asset}
                        projectId={projectId}
                        zoom={zoom}
                        selected={selected.has(clip.id)}
                        onPrepareWaveform={onPrepareWaveform}
                    />
                );
            })}
        </div>
    );
}
