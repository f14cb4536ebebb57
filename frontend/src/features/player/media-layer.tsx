import { useEffect, useRef, type CSSProperties } from "react";
import { mediaUrl } from "../../bridge/media-url";
import type { Asset } from "../../model/asset";
import { clipLocalTime, layerBox, layerOpacity, type ActiveLayer } from "../../model/playback";
import { isRealMediaError, syncMedia } from "./media-sync";
import { useReleasedMedia } from "./released-media";

// A separate layer's clip-local time stops one 60th before the clip's out.
const layerMargin = 1 / 60;

interface MediaLayerProps {
    projectId: string;
    layer: ActiveLayer;
    asset: Asset;
    time: number;
    playing: boolean;
    muted: boolean;
    compatible: boolean;
    onError: (assetId: string) => void;
}

/** The picture's place and opacity of a live layer; a standby layer is hidden. */
export function layerStyle(layer: ActiveLayer, time: number): CSSProperties {
    if (!layer.live) return { visibility: "hidden" };
    return { ...layerBox(layer.clip), opacity: layerOpacity(layer.clip, time) };
}

/** A clip of its own: a video, a sound or a still picture, kept at its clip-local time. */
export function MediaLayer({ projectId, layer, asset, time, playing, muted, compatible, onError }: MediaLayerProps) {
    const element = useRef<HTMLVideoElement & HTMLAudioElement>(null);
    const attach = useReleasedMedia(element);
    const { clip, track, live } = layer;
    const wanted = live ? clipLocalTime(clip, time, layerMargin) : clip.in;
    useEffect(() => {
        const media = element.current;
        if (!media) return;
        media.volume = Math.min(1, Math.max(0, clip.gain ?? 1));
        media.muted = muted || track.muted === true;
        syncMedia(media, wanted, playing && live);
    });
    const reportError = () => {
        if (element.current && isRealMediaError(element.current)) onError(asset.id);
    };
    const style = layerStyle(layer, time);
    if (asset.kind === "image") {
        return (
            <img
                className="player-layer"
                data-clip-id={clip.id}
                style={style}
                src={mediaUrl(projectId, asset.id)}
                alt=""
                draggable={false}
                onError={() => onError(asset.id)}
            />
        );
    }
    if (asset.kind === "audio") {
        return <audio ref={attach} data-clip-id={clip.id} src={mediaUrl(projectId, asset.id)} preload="auto" onError={reportError} />;
    }
    const source = `${mediaUrl(projectId, asset.id, "preview")}${compatible ? "?gen=1" : ""}`;
    return <video ref={attach} className="player-layer" data-clip-id={clip.id} style={style} src={source} preload="auto" playsInline onError={reportError} />;
}
