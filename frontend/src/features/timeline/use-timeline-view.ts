// What the lanes show of the timeline: the zoom, the scrolled part, the
// width of the content, and the moves that keep the playhead in sight.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { timelineDuration } from "../../model/timeline";
import { fitZoom, headWidth } from "./edits/view-scale";
import { scrollView } from "./gesture-geometry";
import type { TimelineEditorModel } from "./use-timeline-editor";
import { useTimelineZoom } from "./use-timeline-zoom";

const zoomWheelRate = 0.008;

export function useTimelineView(scroller: RefObject<HTMLDivElement | null>, model: TimelineEditorModel) {
    const { zoom, zoomTo } = useTimelineZoom(scroller);
    const [scroll, setScroll] = useState({ left: 0, width: 0 });
    const { props, duration } = model;

    const fit = () => zoomTo(fitZoom(scroller.current?.clientWidth ?? 0, duration), 0, 0);
    const latest = useRef({ zoom, zoomTo, fit, duration });
    useLayoutEffect(() => {
        latest.current = { zoom, zoomTo, fit, duration };
    });

    useEffect(() => {
        const element = scroller.current;
        if (!element) return;
        // A new editor (a new project) with a length is fitted once its width is known.
        let fitted = false;
        const measure = () => {
            setScroll({ left: element.scrollLeft, width: element.clientWidth });
            if (!fitted && element.clientWidth > 0) {
                fitted = true;
                if (latest.current.duration > 0) latest.current.fit();
            }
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
    };
}

export type TimelineView = ReturnType<typeof useTimelineView>;
