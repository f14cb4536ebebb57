import { useEffect, useLayoutEffect, useRef, type MutableRefObject } from "react";
import { mediaUrl } from "../../bridge/media-url";
import type { Asset } from "../../model/asset";
import { clipLocalTime, layerBox, layerOpacity } from "../../model/playback";
import { clipEnd, type Clip } from "../../model/timeline";
import { isRealMediaError } from "./media-sync";
import { useReleasedMedia } from "./released-media";
import { nearSeconds, SeekCoalescer } from "./seek-coalescer";

/** While playing, the element keeps going as long as it is this close to the wanted time. */
const playingTolerance = 0.25;

/** Where the continuous element says the timeline is, when it plays normally. */
export type ClockSource = MutableRefObject<(() => number | undefined) | undefined>;

interface ContinuousVideoProps {
    projectId: string;
    asset: Asset;
    /** The asset's enabled clips on the one video track. */
    clips: readonly Clip[];
    time: number;
    playing: boolean;
    muted: boolean;
    compatible: boolean;
    clockRef: ClockSource;
    onBuffering: (buffering: boolean) => void;
    onError: (assetId: string) => void;
}

/** Every clip of a single-source timeline through one video element, its seeks coalesced, the last frame on a canvas while one runs. */
export function ContinuousVideo({ projectId, asset, clips, time, playing, muted, compatible, clockRef, onBuffering, onError }: ContinuousVideoProps) {
    const video = useRef<HTMLVideoElement>(null);
    const attachVideo = useReleasedMedia(video);
    const still = useRef<HTMLCanvasElement>(null);
    const coalescer = useRef<SeekCoalescer | undefined>(undefined);
    const liveClip = clips.find((clip) => clip.at <= time && time < clipEnd(clip));
    const current = useRef<Clip | undefined>(liveClip);
    useLayoutEffect(() => {
        current.current = liveClip;
    });

    useEffect(() => {
        const element = video.current;
        if (!element) return;
        const seeker = new SeekCoalescer({
            get currentTime() {
                return element.currentTime;
            },
            set currentTime(value: number) {
                holdLastFrame(element, still.current);
                element.currentTime = value;
            },
        });
        coalescer.current = seeker;
        const seeked = () => {
            seeker.seeked();
            if (!seeker.busy && still.current) still.current.hidden = true;
        };
        element.addEventListener("seeked", seeked);
        clockRef.current = () => {
            const clip = current.current;
            if (!clip || element.paused || seeker.busy || element.readyState < HTMLMediaElement.HAVE_FUTURE_DATA) return undefined;
            if (element.ended) return clipEnd(clip);
            return clip.at + Math.max(0, element.currentTime - clip.in);
        };
        return () => {
            element.removeEventListener("seeked", seeked);
            clockRef.current = undefined;
        };
    }, [clockRef]);

    useEffect(() => {
        const element = video.current;
        const seeker = coalescer.current;
        if (!element || !seeker) return;
        element.muted = muted;
        element.volume = Math.min(1, Math.max(0, liveClip?.gain ?? 1));
        if (!liveClip) {
            if (!element.paused) element.pause();
            return;
        }
        const wanted = clipLocalTime(liveClip, time, nearSeconds);
        if (!playing) {
            if (!element.paused) element.pause();
            seeker.request(wanted);
            return;
        }
        if (element.paused || Math.abs(element.currentTime - wanted) > playingTolerance) seeker.request(wanted);
        if (element.paused) element.play().catch(() => undefined);
    });

    const box = liveClip ? { ...layerBox(liveClip), opacity: layerOpacity(liveClip, time) } : { visibility: "hidden" as const };
    const source = `${mediaUrl(projectId, asset.id, "preview")}${compatible ? "?gen=1" : ""}`;
    return (
        <>
            <video
                ref={attachVideo}
                className="player-layer player-layer--continuous"
                style={box}
                src={source}
                preload="auto"
                playsInline
                onWaiting={() => onBuffering(true)}
                onPlaying={() => onBuffering(false)}
                onCanPlay={() => onBuffering(false)}
                onError={() => video.current && isRealMediaError(video.current) && onError(asset.id)}
            />
            <canvas ref={still} className="player-layer player-still" style={box} hidden />
        </>
    );
}

/** Copies the element's shown frame onto the canvas and shows it, so a seek does not flash. */
function holdLastFrame(element: HTMLVideoElement, canvas: HTMLCanvasElement | null): void {
    if (!canvas || element.readyState < HTMLMediaElement.HAVE_CURRENT_DATA || !element.videoWidth) return;
    canvas.width = element.videoWidth;
    canvas.height = element.videoHeight;
    canvas.getContext("2d")?.drawImage(element, 0, 0);
    canvas.hidden = false;
}
