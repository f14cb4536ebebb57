// An audio clip's waveform: the whole source's image, placed so that the
// clip shows its own part. A picture that fails is made again once.
import { useState } from "react";
import { mediaUrl } from "../../bridge/media-url";

interface ClipWaveformProps {
    projectId: string;
    assetId: string;
    sourceDuration: number;
    sourceIn: number;
    length: number;
    onPrepare: (assetId: string) => Promise<boolean>;
}

export function ClipWaveform({ projectId, assetId, sourceDuration, sourceIn, length, onPrepare }: ClipWaveformProps) {
    const base = mediaUrl(projectId, assetId, "waveform");
    const [source, setSource] = useState(base);
    const [hidden, setHidden] = useState(false);
    const [tried, setTried] = useState(false);
    const onError = () => {
        setHidden(true);
        if (tried) return;
        setTried(true);
        void onPrepare(assetId).then((ready) => {
            if (!ready) return;
            setSource(`${base}?t=${Date.now()}`);
            setHidden(false);
        });
    };
    return (
        <img
            className="timeline-clip__waveform"
            src={source}
            alt=""
            draggable={false}
            hidden={hidden}
            onError={onError}
            style={{ width: `${(sourceDuration / length) * 100}%`, left: `${(-sourceIn / length) * 100}%` }}
        />
    );
}
