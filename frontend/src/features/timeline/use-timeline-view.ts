// What the lanes show of the timeline: the zoom, the scrolled part, the
// width of the content, and the moves that keep the playhead in sight.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { timelineDuration } from "../../model/timeline";
import { fitZoom, headWidth } from "./edits/view-scale";
import { scrollView } from "./gesture-geometry";
import type { TimelineEditorModel } from "./use-timeline-editor";
import { useTimelineZoom } from "./use-timeline-zoom";

const zoomWheelRate = 0.008;

/** Fits the view the first time it has a width and the timeline a length. */
function fitOnce(element: HTMLElement | null, fitted: RefObject<boolean>, { fit, duration }: { fit: () => void; duration: number }): void {
    if (fitted.current || !element || element.clientWidth <= 0 || duration <= 0) return;
    fitted.current = true;
    fit();
}

export function useTimelineView(scroller: RefObject<HTMLDivElement | null>, model: TimelineEditorModel) {
    const { zoom, zoomTo } = useTimelineZoom(scroller);
    // Where the width can be measured, nothing is drawn until it is: drawing
    // the whole timeline at the stored zoom for the first frame costs more
    // than everything after it.
    const [scroll, setScroll] = useState({ left: 0, width: 0, measured: typeof ResizeObserver === "undefined" });
    const { props, duration } = model;

    const fit = () => zoomTo(fitZoom(scroller.current?.clientWidth ?? 0, duration), 0, 0);
    const latest = useRef({ zoom, zoomTo, fit, duration });
    useLayoutEffect(() => {
        latest.current = { zoom, zoomTo, fit, duration };
    });

    // A new editor (a new project) is fitted once, when its width is known and it has a length:
    // on opening, or when the first clips arrive in a project opened empty.
    const fitted = useRef(false);
    useEffect(() => fitOnce(scroller.current, fitted, latest.current), [scroller, duration]);

    useEffect(() => {
        const element = scroller.current;
        if (!element) return;
        const measure = () => {
            setScroll({ left: element.scrollLeft, width: element.clientWidth, measured: true });
            fitOnce(element, fitted, latest.current);
        };
        // Ctrl or ⌘ with the wheel zooms about the pointer; Shift with it scrolls sideways.
        const onWheel = (event: WheelEvent) => {
            if (event.ctrlKey || event.metaKey) {
                event.preventDefault();
                const x = event.clientX - element.getBoundingClientRect().left;
                latest.current.zoomTo(latest.current.zoom * Math.exp(-event.deltaY * zoomWheelRate), x);
            } else if (event.shiftKey && event.deltaX === 0) {
                event.preventDefault();
                scrollView(element, element.scrollLeft + event.deltaY);
            }
        };
        element.addEventListener("scroll", measure);
        element.addEventListener("wheel", onWheel, { passive: false });
        const observer = typeof ResizeObserver === "undefined" ? undefined : new ResizeObserver(measure);
        observer?.observe(element);
        return () => {
            observer?.disconnect();
            element.removeEventListener("scroll", measure);
            element.removeEventListener("wheel", onWheel);
        };
    }, [scroller]);

    /** The playhead's x in the view, held inside it, as the anchor of a zoom by button or key. */
    const playheadAnchor = () => {
        const element = scroller.current;
        const width = element?.clientWidth ?? 0;
        const x = headWidth + props.time * zoom - (element?.scrollLeft ?? 0);
        return Math.min(Math.max(x, headWidth + 24), Math.max(headWidth + 24, width - 24));
    };
    const zoomAround = (next: number) => zoomTo(next, playheadAnchor());

    /** Seeks and scrolls so that the playhead stays in sight. */
    const seekInSight = (time: number) => {
        props.onSeek(time);
        const element = scroller.current;
        if (!element) return;
        const x = time * zoom;
        const lanes = element.clientWidth - headWidth;
        if (x < element.scrollLeft) scrollView(element, x);
        else if (x > element.scrollLeft + lanes - 24) scrollView(element, x - lanes + 24);
    };

    const shownLength = Math.max(duration, timelineDuration(model.shown));
    const contentWidth = Math.max(Math.max(60, shownLength + 10) * zoom, scroll.width - headWidth);
    return {
        zoom,
        zoomAround,
        zoomBy: (factor: number) => zoomAround(zoom * factor),
        fit,
        seekInSight,
        contentWidth,
        /** The seconds in sight. */
        from: scroll.left / zoom,
        to: (scroll.left + Math.max(0, scroll.width - headWidth)) / zoom,
        /** The width is known (or cannot be): until then the lanes draw nothing. */
        measured: scroll.measured,
    };
}

export type TimelineView = ReturnType<typeof useTimelineView>;
