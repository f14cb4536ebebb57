import { useEffect } from "react";
import { clockStep } from "../../model/playback";
import { appStore, setPlaybackTime } from "../../store/app-store";
import type { ClockSource } from "./continuous-video";

/** While playing, moves the playhead on every animation frame until the length. */
export function usePlaybackClock(playing: boolean, length: number, clock: ClockSource): void {
    useEffect(() => {
        if (!playing) return;
        let last = performance.now();
        let frame = 0;
        const tick = (now: number) => {
            const step = clockStep(appStore.get().playhead.time, Math.max(0, now - last) / 1000, clock.current?.(), length);
            last = now;
            setPlaybackTime(step.time, step.playing);
            if (step.playing) frame = requestAnimationFrame(tick);
        };
        frame = requestAnimationFrame(tick);
        return () => cancelAnimationFrame(frame);
    }, [playing, length, clock]);
}
