import { useCallback, useRef, useState } from "react";
import { translate } from "../../language/language";
import { useCommands } from "../../commands/commands-context";
import { isMotionGraphic } from "../../model/asset";
import { captionsAt, frameTime } from "../../model/playback";
import { projectMedia } from "../../model/project";
import { seekTo, setPlaybackTime, stopPlayback } from "../../store/app-store";
import { useCurrentProject, usePlayerPreview, usePlayhead, useReadyPreviews, useShowCaptions } from "../../store/selectors";
import { CaptionOverlay } from "./caption-overlay";
import type { ClockSource } from "./continuous-video";
import { EmptyStage } from "./empty-stage";
import { MediaErrorStrip } from "./media-error-strip";
import { playerLabel } from "./player-labels";
import { PlayerLayers } from "./player-layers";
import { playSource } from "./play-source";
import { Transport } from "./transport";
import { useFitSize } from "./use-fit-size";
import { usePlaybackClock } from "./use-playback-clock";
import "./player.css";

/** The picture of the timeline, of an asset on its own or of a template, with the transport below it. */
export function Player() {
    const project = useCurrentProject();
    const preview = usePlayerPreview();
    const { time, playing } = usePlayhead();
    const readyPreviews = useReadyPreviews();
    const showCaptions = useShowCaptions();
    const commands = useCommands();
    const [muted, setMuted] = useState(false);
    const [buffering, setBuffering] = useState(false);
    const [failedAsset, setFailedAsset] = useState("");
    const clock: ClockSource = useRef(undefined);
    const stage = useRef<HTMLDivElement>(null);
    const source = playSource(project, preview);
    const length = source?.length ?? 0;
    const fit = useFitSize(stage, source?.width ?? 16, source?.height ?? 9);
    usePlaybackClock(playing, length, clock);
    const onError = useCallback((assetId: string) => {
        stopPlayback();
        setFailedAsset(assetId);
    }, []);

    const still = source?.mode === "asset" && source.asset?.kind === "image" && !isMotionGraphic(source.asset);
    const canPlay = length > 0 && !still;
    const toggle = () => {
        if (!canPlay) return;
        if (playing) stopPlayback();
        else setPlaybackTime(time >= length ? 0 : time, true);
    };
    const rewind = () => (source?.mode === "timeline" ? seekTo(0) : setPlaybackTime(0, false));
    const shown = source ? frameTime(time, length, source.fps) : 0;
    const failed = failedAsset ? source?.assets.find((asset) => asset.id === failedAsset) : undefined;
    const empty = !project || !source || (source.mode === "timeline" && length === 0);
    const hasAssets = project ? projectMedia(project).assets.length > 0 : false;
    const label = source ? playerLabel(source) : "";
    const audioSource = source?.mode === "asset" && source.asset?.kind === "audio" ? source.asset : undefined;

    return (
        <section className="player" aria-label={translate("播放器")}>
            <div className="player-stage" ref={stage}>
                {empty ? (
                    <EmptyStage hasAssets={hasAssets} onAddUnused={() => void commands.addUnusedAssets()} onImport={() => void commands.importMedia()} />
                ) : (
                    <div className="player-canvas" style={fit} onClick={toggle} data-testid="player-canvas">
                        <PlayerLayers
                            projectId={project.id}
                            source={source}
                            time={shown}
                            playing={playing}
                            muted={muted}
                            buffering={buffering}
                            readyPreviews={readyPreviews}
                            clock={clock}
                            onBuffering={setBuffering}
                            onError={onError}
                        />
                        {audioSource && <div className="player-audio-name">{audioSource.name || translate("音频 / 空白画面")}</div>}
                        {source.mode === "timeline" && showCaptions && (
                            <CaptionOverlay captions={captionsAt(source, shown)} width={source.width} height={source.height} />
                        )}
                        {!playing && canPlay && <div className="player-play-overlay">{translate("播放预览")}</div>}
                    </div>
                )}
            </div>
            {label && <div className="player-label">{label}</div>}
            {failed && (
                <MediaErrorStrip
                    name={failed.name ?? ""}
                    offerCompatible={failed.kind === "video" && !readyPreviews.has(failed.id)}
                    onCompatible={() => void commands.requestCompatiblePreview(failed.id)}
                    onClose={() => setFailedAsset("")}
                />
            )}
            <Transport
                time={time}
                length={length}
                playing={playing}
                muted={muted}
                canPlay={canPlay}
                onRewind={rewind}
                onToggle={toggle}
                onToggleMute={() => setMuted(!muted)}
            />
        </section>
    );
}
