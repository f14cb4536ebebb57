// The player's canvas size: the largest of the picture's aspect that fits
// the stage inside its padding, in whole pixels.
import { useLayoutEffect, useState, type RefObject } from "react";

/** The room inside the element's padding, where a child can sit. */
function contentBox(element: HTMLElement): { width: number; height: number } {
    const style = getComputedStyle(element);
    const px = (value: string) => Number.parseFloat(value) || 0;
    return {
        width: Math.max(0, element.clientWidth - px(style.paddingLeft) - px(style.paddingRight)),
        height: Math.max(0, element.clientHeight - px(style.paddingTop) - px(style.paddingBottom)),
    };
}

/** The largest size of the aspect `width`:`height` that fits inside the element's padding, kept as the element resizes. */
export function useFitSize(stage: RefObject<HTMLElement | null>, width: number, height: number): { width: number; height: number } {
    const [room, setRoom] = useState({ width: 0, height: 0 });
    useLayoutEffect(() => {
        const element = stage.current;
        if (!element) return;
        // Measured only when the observer reports, after the browser's own
        // layout: measuring while the page is being built forces a layout
        // of all of it, which on opening a large project costs seconds.
        const observer = new ResizeObserver(() => setRoom(contentBox(element)));
        observer.observe(element);
        return () => observer.disconnect();
    }, [stage]);
    return fitInside(room, Math.max(1, width), Math.max(1, height));
}

/** Whole pixels: the limiting side fills the room, the other follows the aspect to the nearest pixel. */
export function fitInside(room: { width: number; height: number }, width: number, height: number): { width: number; height: number } {
    const roomWidth = Math.floor(room.width);
    const roomHeight = Math.floor(room.height);
    if (roomWidth * height <= roomHeight * width) return { width: roomWidth, height: Math.min(roomHeight, Math.round((roomWidth * height) / width)) };
    return { width: Math.min(roomWidth, Math.round((roomHeight * width) / height)), height: roomHeight };
}
