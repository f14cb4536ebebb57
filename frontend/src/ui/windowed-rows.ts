// A long list that draws only the rows near the part in sight of its
// scrolling ancestor. Rows stand at measured tops (estimated until drawn
// once); when a row above the view turns out taller or shorter than
// thought, the view is moved by the difference so that what is in sight
// stays put. Without layout (no view height) every row is drawn.
import { useCallback, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import { drawnWindow, type DrawnWindow } from "./drawn-window";
import { rowEndingBelow, rowOffsets, rowsMeeting } from "./row-offsets";

interface WindowedRowsOptions<E extends HTMLElement> {
    /** The list element; its rows carry `data-row-key`. */
    listRef: RefObject<E | null>;
    count: number;
    /** A key that names a row's content: a measured height is kept under it. */
    keyOf: (index: number) => string;
    estimate: number;
    gap: number;
    /** A row drawn wherever it stands, e.g. the one being edited. */
    kept?: number;
}

export interface WindowedRows {
    /** The list's whole height. */
    height: number;
    top: (index: number) => number;
    drawn: number[];
}

/** The rows carry `data-row-key` with their key; they are measured after every drawing. */
export function useWindowedRows<E extends HTMLElement>({ listRef, count, keyOf, estimate, gap, kept }: WindowedRowsOptions<E>): WindowedRows {
    const [heights, setHeights] = useState<ReadonlyMap<string, number>>(() => new Map());
    // Before the first look at the view, only what fits a tall window.
    const [shown, setShown] = useState<DrawnWindow>({ from: 0, to: 2000 });

    const offsets = useMemo(() => rowOffsets(count, (index) => heights.get(keyOf(index)) ?? estimate, gap), [count, heights, keyOf, estimate, gap]);
    // What is on the screen now: a measurement compares against it.
    const drawnOffsets = useRef(offsets);
    useLayoutEffect(() => {
        drawnOffsets.current = offsets;
    }, [offsets]);

    const look = useCallback(() => {
        const list = listRef.current;
        if (!list) return;
        const view = scrollingAncestor(list);
        const from = viewTop(list, view);
        const next = drawnWindow(from, from + view.clientHeight);
        setShown((held) => (held.from === next.from && held.to === next.to ? held : next));
    }, [listRef]);

    const measure = useCallback(() => {
        const list = listRef.current;
        if (!list) return;
        let next: Map<string, number> | undefined;
        for (const row of list.querySelectorAll<HTMLElement>(":scope > [data-row-key]")) {
            const height = row.offsetHeight;
            const key = row.dataset.rowKey!;
            if (!(height > 0) || height === heights.get(key)) continue;
            (next ??= new Map(heights)).set(key, height);
        }
        if (!next) return;
        // The row at the view's top keeps its place on the screen, whatever
        // the rows above it turned out to measure.
        const view = scrollingAncestor(list);
        const before = drawnOffsets.current;
        const anchor = rowEndingBelow(before, viewTop(list, view));
        if (anchor < count) {
            const measured = next;
            const after = rowOffsets(count, (index) => measured.get(keyOf(index)) ?? estimate, gap);
            const shift = after.tops[anchor]! - before.tops[anchor]!;
            if (shift !== 0) view.scrollTop += shift;
        }
        setHeights(next);
    }, [listRef, count, heights, keyOf, estimate, gap]);
    // The observers stay subscribed while the measuring follows the heights.
    const latestMeasure = useRef(measure);
    useLayoutEffect(() => {
        latestMeasure.current = measure;
    }, [measure]);

    useLayoutEffect(() => {
        const list = listRef.current;
        if (!list) return;
        const view = scrollingAncestor(list);
        const target: EventTarget = view === document.scrollingElement ? window : view;
        target.addEventListener("scroll", look, { passive: true });
        // A change of width rewraps the rows; a change of height changes the
        // view. A page without observers (no layout) draws every row anyway.
        const resized =
            typeof ResizeObserver === "undefined"
                ? undefined
                : new ResizeObserver(() => {
                      latestMeasure.current();
                      look();
                  });
        resized?.observe(list);
        if (view !== document.scrollingElement) resized?.observe(view);
        look();
        return () => {
            target.removeEventListener("scroll", look);
            resized?.disconnect();
        };
    }, [listRef, look]);

    // Every drawing may bring rows not measured before: the heights come from
    // the page's layout, as from an observer.
    useLayoutEffect(() => latestMeasure.current());

    const drawn = rowsMeeting(offsets, shown.from, shown.to, kept);
    return { height: offsets.tops[count]!, top: (index) => offsets.tops[index]!, drawn };
}

function scrollingAncestor(element: HTMLElement): HTMLElement {
    for (let parent = element.parentElement; parent; parent = parent.parentElement) {
        const { overflowY } = getComputedStyle(parent);
        if (overflowY === "auto" || overflowY === "scroll" || overflowY === "overlay") return parent;
    }
    return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

/** How far the view's top lies below the list's top. */
function viewTop(list: HTMLElement, view: HTMLElement): number {
    const viewStart = view === document.scrollingElement ? 0 : view.getBoundingClientRect().top + view.clientTop;
    return viewStart - list.getBoundingClientRect().top;
}
