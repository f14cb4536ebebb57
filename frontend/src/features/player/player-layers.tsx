import { useMemo, useState } from "react";
import { isEngineGraphic } from "../../model/asset";
import { assignSlots, slotKey, type LayerSlots } from "../../model/layer-slots";
import { templateParams } from "../../model/motion-params";
import { activeLayers, clipLocalTime, singleSourceAsset, type ActiveLayer } from "../../model/playback";
import { clipEnd } from "../../model/timeline";
import { renderComposition } from "../motion/composition";
import { ContinuousVideo, type ClockSource } from "./continuous-video";
import { GraphicLayer } from "./graphic-layer";
import { layerStyle, MediaLayer } from "./media-layer";
import type { PlaySource } from "./play-source";

interface PlayerLayersProps {
    projectId: string;
    source: PlaySource;
    time: number;
    playing: boolean;
    muted: boolean;
    buffering: boolean;
    readyPreviews: ReadonlySet<string>;
    clock: ClockSource;
    onBuffering: (buffering: boolean) => void;
    onError: (assetId: string) => void;
}

/** The template demonstration at its default parameters. */
function TemplateLayer({ source, time }: { source: PlaySource; time: number }) {
    const template = source.template;
    const params = useMemo(() => (template ? templateParams(template.id, {}) : undefined), [template]);
    if (!template || !params?.ok) return null;
    return renderComposition(template.id, params.value, Math.floor(time * source.fps), source.fps, source.width, source.height, template.duration);
}

/** The slots of `layers`, kept from one render to the next. */
function useLayerSlots(layers: readonly ActiveLayer[]): LayerSlots {
    const [slots, setSlots] = useState<LayerSlots>(() => new Map());
    const next = assignSlots(slots, layers);
    if (next !== slots) setSlots(next);
    return next;
}

/** The pictures and sounds of what plays at `time`, bottom track first. */
export function PlayerLayers(props: PlayerLayersProps) {
    const { projectId, source, time, playing, muted, buffering, readyPreviews, clock, onBuffering, onError } = props;
    const { tracks, clips, assets } = source;
    const single = useMemo(() => singleSourceAsset(tracks, clips, assets), [tracks, clips, assets]);
    const singleTrack = single ? tracks.find((track) => track.enabled !== false && track.kind === "video") : undefined;
    const singleClips = useMemo(
        () => (singleTrack ? clips.filter((clip) => clip.trackId === singleTrack.id && clip.enabled !== false) : []),
        [clips, singleTrack],
    );
    const othersPlay = playing && !buffering;
    const layers = activeLayers(tracks, clips, time).filter((layer) => layer.track !== singleTrack);
    const slots = useLayerSlots(layers);
    if (source.mode === "template") return <TemplateLayer source={source} time={time} />;
    return (
        <>
            {single && singleTrack && (
                // A new file is a new element: a seek that the old file's load cut short never reports
                // its end, and would leave its held frame over the new picture and every later seek waiting.
                <ContinuousVideo
                    key={`${single.id}${readyPreviews.has(single.id) ? "?gen=1" : ""}`}
                    projectId={projectId}
                    asset={single}
                    clips={singleClips}
                    time={time}
                    playing={playing}
                    muted={muted || singleTrack.muted === true}
                    compatible={readyPreviews.has(single.id)}
                    clockRef={clock}
                    onBuffering={onBuffering}
                    onError={onError}
                />
            )}
            {layers.map((layer) => {
                const asset = assets.find((candidate) => candidate.id === layer.clip.assetId);
                if (!asset) return null;
                if (isEngineGraphic(asset)) {
                    if (!layer.live) return null;
                    const local = clipLocalTime(layer.clip, time, 1 / 60);
                    return (
                        <div key={`clip:${layer.clip.id}`} className="player-layer" style={layerStyle(layer, time)} data-clip-id={layer.clip.id}>
                            <GraphicLayer projectId={projectId} asset={asset} assets={assets} localTime={Math.min(local, clipEnd(layer.clip))} />
                        </div>
                    );
                }
                return (
                    // A track's clips take turns on a few elements that stay.
                    <MediaLayer
                        key={slotKey(slots, layer.clip.id)}
                        projectId={projectId}
                        layer={layer}
                        asset={asset}
                        time={time}
                        playing={othersPlay}
                        muted={muted}
                        compatible={readyPreviews.has(asset.id)}
                        onError={onError}
                    />
                );
            })}
        </>
    );
}
