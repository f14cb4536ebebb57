// The zoom of the timeline (pixels per second) and the ruler it draws.
import { formatClock } from "../../../bridge/media-url";

export const minZoom = 0.1;
export const maxZoom = 2400;
export const zoomStep = 1.5;
/** The track-head column to the left of the lanes. */
export const headWidth = 88;
/** The narrowest a clip or caption block is drawn, in pixels, so that it can be seen and pressed. */
export const minBlockWidth = 3;

const sliderSpan = Math.log(maxZoom / minZoom);

export const clampZoom = (zoom: number) => Math.min(maxZoom, Math.max(minZoom, zoom));

/** The 0–100 slider position of `zoom`. */
export const sliderPosition = (zoom: number) => Math.round((100 * Math.log(clampZoom(zoom) / minZoom)) / sliderSpan);

/** The zoom of slider position `position` (0–100). */
export const zoomAtSlider = (position: number) => minZoom * Math.pow(maxZoom / minZoom, position / 100);

/** The zoom that shows `duration` seconds in a view `viewWidth` pixels wide. */
export const fitZoom = (viewWidth: number, duration: number) => clampZoom((viewWidth - headWidth - 32) / Math.max(1, duration));

/** Whether the ruler counts frames: a frame is at least 12 px wide. */
export const inFrameMode = (zoom: number, fps: number) => zoom / fps >= 12;

/** The slider's spoken value. */
export function zoomValueText(zoom: number, fps: number): string {
    return inFrameMode(zoom, fps) ? `每帧 ${Math.round(zoom / fps)} 像素` : `每秒 ${Math.round(zoom)} 像素`;
}

export interface RulerScale {
    /** Seconds between labelled ticks. */
    major: number;
    minor: number;
    frames: boolean;
}

const secondSteps: ReadonlyArray<readonly [number, number]> = [
    [0.5, 0.1],
    [1, 0.2],
    [2, 0.5],
    [5, 1],
    [10, 2],
    [15, 5],
    [30, 5],
    [60, 10],
    [120, 30],
    [300, 60],
    [600, 120],
    [900, 300],
    [1800, 300],
    [3600, 600],
];
const labelSpacing = 80;

export function rulerScale(zoom: number, fps: number): RulerScale {
    if (inFrameMode(zoom, fps)) {
        const frames = [1, 2, 5, 10].find((step) => (step / fps) * zoom >= labelSpacing) ?? 10;
        return { major: frames / fps, minor: (frames === 10 ? 2 : 1) / fps, frames: true };
    }
    const [major, minor] = secondSteps.find(([step]) => step * zoom >= labelSpacing) ?? secondSteps[secondSteps.length - 1]!;
    return { major, minor, frames: false };
}

const twoDigits = (value: number) => String(value).padStart(2, "0");

/** The label of a major tick at `time`. */
export function rulerLabel(time: number, scale: RulerScale, fps: number): string {
    if (scale.frames) {
        const frame = Math.round(time * fps);
        const within = frame % fps;
        if (within !== 0) return `${twoDigits(within)}f`;
        const seconds = frame / fps;
        return `${twoDigits(Math.floor(seconds / 60))}:${twoDigits(seconds % 60)}`;
    }
    if (scale.major < 1) return formatClock(time);
    const seconds = Math.round(time);
    return `${twoDigits(Math.floor(seconds / 60))}:${twoDigits(seconds % 60)}`;
}

export interface RulerTick {
    time: number;
    major: boolean;
}

/** The ticks within [from, to] seconds only: the ruler never builds the ones out of sight. */
export function visibleTicks(scale: RulerScale, from: number, to: number): RulerTick[] {
    const perMajor = Math.round(scale.major / scale.minor);
    const ticks: RulerTick[] = [];
    for (let index = Math.max(0, Math.ceil(from / scale.minor - 1e-9)); index * scale.minor <= to + 1e-9; index += 1) {
        ticks.push({ time: index * scale.minor, major: index % perMajor === 0 });
    }
    return ticks;
}
