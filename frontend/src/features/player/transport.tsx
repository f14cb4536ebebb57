import { formatClock } from "../../bridge/media-url";
import { translate } from "../../language/language";

interface TransportProps {
    time: number;
    length: number;
    playing: boolean;
    muted: boolean;
    canPlay: boolean;
    onRewind: () => void;
    onToggle: () => void;
    onToggleMute: () => void;
}

/** Back to the start, play or pause, the time of the length, and the sound. */
export function Transport({ time, length, playing, muted, canPlay, onRewind, onToggle, onToggleMute }: TransportProps) {
    return (
        <div className="player-transport">
            <button type="button" className="player-button" onClick={onRewind}>
                {translate("回到开头")}
            </button>
            <button type="button" className="player-button player-button--main" onClick={onToggle} disabled={!canPlay}>
                {translate(playing ? "暂停" : "播放")}
            </button>
            <span className="player-clock">
                {formatClock(time)} <span className="player-clock__length">/ {formatClock(length)}</span>
            </span>
            <button type="button" className="player-button" onClick={onToggleMute} aria-pressed={muted}>
                {translate(muted ? "取消静音" : "静音")}
            </button>
        </div>
    );
}
