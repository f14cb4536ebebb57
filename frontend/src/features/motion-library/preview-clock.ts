// The clock of a moving template preview: it advances only while running,
// in steps of at least one frame at 30 fps, and wraps at the instance's end.
import { useEffect, useState, useSyncExternalStore } from "react";

const stepSeconds = 1 / 30;

/** The preview time and its setter; while `running`, time moves on by the page's animation frames. */
export function usePreviewClock(running: boolean, duration: number, start = 0) {
    const [time, setTime] = useState(start);
    useEffect(() => {
        if (!running) return;
        const length = Math.max(0.1, duration);
        let last = performance.now();
        let frame = requestAnimationFrame(function tick(now: number) {
            const elapsed = (now - last) / 1000;
            if (elapsed >= stepSeconds) {
                last = now;
                setTime((held) => (held + elapsed) % length);
            }
            frame = requestAnimationFrame(tick);
        });
        return () => cancelAnimationFrame(frame);
    }, [running, duration]);
    return [time, setTime] as const;
}

const reducedMotionQuery = "(prefers-reduced-motion: reduce)";

function watchReducedMotion(changed: () => void) {
    const query = window.matchMedia(reducedMotionQuery);
    query.addEventListener("change", changed);
    return () => query.removeEventListener("change", changed);
}

/** Whether the system asks for less motion. */
export function useReducedMotion(): boolean {
    return useSyncExternalStore(
        watchReducedMotion,
        () => window.matchMedia(reducedMotionQuery).matches,
        () => false,
    );
}

/** Whether `element` is at least partly on screen now, and whether it has been since it appeared. */
export function useOnScreen(element: HTMLElement | null): { visible: boolean; seen: boolean } {
    const [visible, setVisible] = useState(false);
    const [seen, setSeen] = useState(false);
    useEffect(() => {
        if (!element) return;
        const observer = new IntersectionObserver((entries) => {
            const now = entries.some((entry) => entry.isIntersecting);
            setVisible(now);
            if (now) setSeen(true);
        });
        observer.observe(element);
        return () => observer.disconnect();
    }, [element]);
    return { visible, seen };
}
