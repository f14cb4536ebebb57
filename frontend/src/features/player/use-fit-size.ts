import { useLayoutEffect, useState, type RefObject } from "react";

/** The largest size of the aspect `width`:`height` that fits the element, kept as the element resizes. */
export function useFitSize(stage: RefObject<HTMLElement | null>, width: number, height: number): { width: number; height: number } {
    const [room, setRoom] = useState({ width: 0, height: 0 });
    useLayoutEffect(() => {
        const element = stage.current;
        if (!element) return;
        const measure = () => setRoom({ width: element.clientWidth, height: element.clientHeight });
        measure();
        const observer = new ResizeObserver(measure);
        observer.observe(element);
        return () => observer.disconnect();
    }, [stage]);
    const scale = Math.min(room.width / Math.max(1, width), room.height / Math.max(1, height));
    return { width: Math.floor(width * scale), height: Math.floor(height * scale) };
}
