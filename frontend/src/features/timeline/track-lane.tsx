// A track's lane: its clips, and the drop target for media from the bin.
import { useState, type DragEvent } from "react";
import type { Asset } from "../../model/asset";
import { carriesAsset, droppedAssetId } from "../../model/asset-drag";
import type { Clip, Track } from "../../model/timeline";
import { ClipBlock } from "./clip-block";

interface TrackLaneProps {
    track: Track;
    clips: readonly Clip[];
    assetsById: ReadonlyMap<string, Asset>;
    projectId: string;
    zoom: number;
    selected: ReadonlySet<string>;
    /** Undefined while drops are not taken. */
    onDrop?: (assetId: string, clientX: number) => void;
    onPrepareWaveform: (assetId: string) => Promise<boolean>;
}

export function TrackLane({ track, clips, assetsById, projectId, zoom, selected, onDrop, onPrepareWaveform }: TrackLaneProps) {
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
            {clips.map((clip) => {
                const asset = assetsById.get(clip.assetId);
                return asset ? (
                    <ClipBlock
                        key={clip.id}
                        clip={clip}
                        asset={asset}
                        projectId={projectId}
                        zoom={zoom}
                        selected={selected.has(clip.id)}
                        onPrepareWaveform={onPrepareWaveform}
                    />
                ) : null;
            })}
        </div>
    );
}
