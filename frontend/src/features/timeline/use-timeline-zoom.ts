// The zoom in pixels per second, remembered in local storage, changed so
// that the time under an anchor point stays under it.
import { useCallback, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { readStored, timelineZoomStorageKey, writeStored } from "../../store/local-storage";
import { clampZoom, headWidth, maxZoom, minZoom } from "./edits/view-scale";
import { scrollView } from "./gesture-geometry";

const defaultZoom = 12;

function storedZoom(): number {
    const stored = Number(readStored(timelineZoomStorageKey) ?? Number.NaN);
    return Number.isFinite(stored) && stored >= minZoom && stored <= maxZoom ? stored : defaultZoom;
}

export interface TimelineZoom {
    zoom: number;
    /** Sets the zoom keeping the time at `anchorX` (pixels from the scroller's left edge) in place; scrolls to `scrollTo` instead when given. */
    zoomTo: (zoom: number, anchorX: number, scrollTo?: number) => void;
}

export function useTimelineZoom(scroller: RefObject<HTMLDivElement | null>): TimelineZoom {
    const [zoom, setZoom] = useState(storedZoom);
    const zoomRef = useRef(zoom);
    const nextScroll = useRef<number | undefined>(undefined);

    const zoomTo = useCallback(
        (wanted: number, anchorX: number, scrollTo?: number) => {
            const next = clampZoom(wanted);
            const element = scroller.current;
            if (element) {
                const time = (element.scrollLeft + anchorX - headWidth) / zoomRef.current;
                nextScroll.current = scrollTo ?? Math.max(0, time * next + headWidth - anchorX);
            }
            if (next === zoomRef.current) {
                if (element && nextScroll.current !== undefined) scrollView(element, nextScroll.current);
                nextScroll.current = undefined;
                return;
            }
            zoomRef.current = next;
            writeStored(timelineZoomStorageKey, String(next));
            setZoom(next);
        },
        [scroller],
    );

    // The content has its new width only after the render.
    useLayoutEffect(() => {
        if (nextScroll.current === undefined || !scroller.current) return;
        scrollView(scroller.current, nextScroll.current);
        nextScroll.current = undefined;
    }, [zoom, scroller]);

    return { zoom, zoomTo };
}
