// A long list that draws only the rows near the part in sight of its
// scrolling ancestor. Rows stand at measured tops (estimated until drawn
// once); when a row above the view turns out taller or shorter than
// thought, the view is moved by the difference so that what is in sight
// stays put. Without layout (no view height) every row is drawn.
import { useCallback, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import { drawnWindow, type DrawnWindow } from "./drawn-window";
import { rowEndingBelow, rowOffsets, rowsMeeting } from "./row-offsets";

interface WindowedRowsOptions {
    count: number;
    /** A key that names a row's content: a measured height is kept under it. */
    keyOf: (index: number) => string;
    estimate: number;
    gap: number;
    /** A row drawn wherever it stands, e.g. the one being edited. */
    kept?: number;
}

export interface WindowedRows<E extends HTMLElement> {
    listRef: RefObject<E | null>;
    /** The list's whole height. */
    height: number;
    top: (index: number) => number;
    drawn: number[];
}

/** The rows carry `data-row-key` with their key; they are measured after every drawing. */
export function useWindowedRows<E extends HTMLElement>({ count, keyOf, estimate, gap, kept }: WindowedRowsOptions): WindowedRows<E> {
    const listRef = useRef<E>(null);
    const heights = useRef(new Map<string, number>());
    const [measured, setMeasured] = useState(0);
    // Before the first look at the view, only what fits a tall window.
    const [shown, setShown] = useState<DrawnWindow>({ from: 0, to: 2000 });

    const heightOf = useCallback((index: number) => heights.current.get(keyOf(index)) ?? estimate, [keyOf, estimate]);
    // `measured` counts changes to the heights held in the ref.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    const offsets = useMemo(() => rowOffsets(count, heightOf, gap), [count, heightOf, gap, measured]);
    const drawnOffsets = useRef(offsets);
    drawnOffsets.current = offsets;

    const look = useCallback(() => {
        const list = listRef.current;
        if (!list) return;
        const view = scrollingAncestor(list);
        const from = viewTop(list, view);
        const next = drawnWindow(from, from + view.clientHeight);
        setShown((held) => (held.from === next.from && held.to === next.to ? held : next));
    }, []);

    const measure = useCallback(() => {
        const list = listRef.current;
        if (!list) return;
        let changed = false;
        for (const row of list.querySelectorAll<HTMLElement>(":scope > [data-row-key]")) {
            const height = row.offsetHeight;
            if (!(height > 0)) continue;
            const key = row.dataset.rowKey!;
            const before = heights.current.get(key);
            if (height === before) continue;
            heights.current.set(key, height);
            changed = true;
        }
        if (!changed) return;
        // The row at the view's top keeps its place on the screen, whatever
        // the rows above it turned out to measure.
        const view = scrollingAncestor(list);
        const before = drawnOffsets.current;
        const anchor = rowEndingBelow(before, viewTop(list, view));
        if (anchor < count) {
            const after = rowOffsets(count, heightOf, gap);
            const shift = after.tops[anchor]! - before.tops[anchor]!;
            if (shift !== 0) view.scrollTop += shift;
        }
        setMeasured((value) => value + 1);
    }, [count, heightOf, gap]);

    useLayoutEffect(() => {
        const list = listRef.current;
        if (!list) return;
        const view = scrollingAncestor(list);
        const target: EventTarget = view === document.scrollingElement ? window : view;
        target.addEventListener("scroll", look, { passive: true });
        // A change of width rewraps the rows; a change of height changes the view.
        const resized = new ResizeObserver(() => {
            measure();
            look();
        });
        resized.observe(list);
        if (view !== document.scrollingElement) resized.observe(view);
        look();
        return () => {
            target.removeEventListener("scroll", look);
            resized.disconnect();
        };
    }, [look, measure]);

    // Every drawing may bring rows not measured before.
    useLayoutEffect(measure);

    const drawn = rowsMeeting(offsets, shown.from, shown.to, kept);
    return { listRef, height: offsets.tops[count]!, top: (index) => offsets.tops[index]!, drawn };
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
