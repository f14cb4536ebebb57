import { useState, type CSSProperties } from "react";
import { freshWaveformUrl, mediaUrl } from "../bridge/media-url";

interface WaveformImageProps {
    projectId: string;
    assetId: string;
    /** Makes the waveform again; answers whether it is there now. */
    prepare: (assetId: string) => Promise<boolean>;
    className?: string;
    /** Where the picture lies, e.g. a clip's part of the whole source. */
    style?: CSSProperties;
}

/** An asset's waveform picture. One that fails to load is hidden and made again once, then shown from a fresh URL; if that fails it stays hidden. */
export function WaveformImage({ projectId, assetId, prepare, className, style }: WaveformImageProps) {
    const [shown, setShown] = useState({ url: mediaUrl(projectId, assetId, "waveform"), visible: true, retried: false });
    const onError = () => {
        setShown((held) => ({ ...held, visible: false, retried: true }));
        if (shown.retried) return;
        void prepare(assetId).then((ready) => {
            if (ready) setShown((held) => ({ ...held, url: freshWaveformUrl(projectId, assetId), visible: true }));
        });
    };
    return (
        <img className={className} src={shown.url} alt="" draggable={false} style={shown.visible ? style : { ...style, display: "none" }} onError={onError} />
    );
}
