// Frame intervals recorded in the page by a requestAnimationFrame loop, and
// their median and 95th percentile.
import type { Page } from "@playwright/test";

interface FrameWindow {
    __frameTimes?: number[];
    /** Which recording runs; a loop of an earlier one stops at its next frame. */
    __frameLoop?: number;
}

/** Starts recording the time of every animation frame. */
export function startFrames(page: Page): Promise<void> {
    return page.evaluate(() => {
        const held = window as unknown as FrameWindow;
        const times: number[] = [];
        const loop = (held.__frameLoop ?? 0) + 1;
        held.__frameTimes = times;
        held.__frameLoop = loop;
        const tick = (time: number) => {
            if (held.__frameLoop !== loop) return;
            times.push(time);
            requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
    });
}

/** Stops recording; answers the intervals between the frames, in milliseconds. */
export function stopFrames(page: Page): Promise<number[]> {
    return page.evaluate(() => {
        const held = window as unknown as FrameWindow;
        held.__frameLoop = (held.__frameLoop ?? 0) + 1;
        const times = held.__frameTimes ?? [];
        return times.slice(1).map((time, index) => time - times[index]!);
    });
}

export interface FrameFigures {
    median: number;
    p95: number;
    frames: number;
}

export function figures(intervals: readonly number[]): FrameFigures {
    const sorted = [...intervals].sort((a, b) => a - b);
    const at = (fraction: number) => sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))] ?? NaN;
    return { median: at(0.5), p95: at(0.95), frames: sorted.length };
}
