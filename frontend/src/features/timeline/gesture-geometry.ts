// Where a pointer is on the timeline: its time, the row under it, the edges
// of the view that scroll it.
import { headWidth } from "./edits/view-scale";

/** A gesture counts as a move after this much pointer or scroll travel. */
export const moveThreshold = 3;
/** Pixels scrolled per animation frame near an edge. */
export const autoscrollStep = 12;
/** The second click on a clip within this many milliseconds is a double click. */
export const doubleClickWindow = 400;

/** The time under `clientX`, from the lanes' left edge inside `content`. */
export function timeAt(content: HTMLElement, clientX: number, zoom: number): number {
    return (clientX - content.getBoundingClientRect().left - headWidth) / zoom;
}

/** The id of the track row under the point, when there is one. */
export function trackIdAt(clientX: number, clientY: number): string | undefined {
    const element = document.elementFromPoint(clientX, clientY);
    return element?.closest<HTMLElement>("[data-track-id]")?.dataset.trackId;
}

/** How far to scroll, per frame, with the pointer at (x, y) over `scroller`. */
export function autoscrollDelta(scroller: HTMLElement, x: number, y: number, vertical: boolean): { left: number; top: number } {
    const rect = scroller.getBoundingClientRect();
    const left = x < rect.left + headWidth + 18 ? -autoscrollStep : x > rect.right - 24 ? autoscrollStep : 0;
    const top = !vertical ? 0 : y < rect.top + 52 ? -autoscrollStep : y > rect.bottom - 24 ? autoscrollStep : 0;
    return { left, top };
}

/** The rows ("captions" or a track id) whose band crosses [top, bottom] in client coordinates. */
export function rowsCrossed(content: HTMLElement, top: number, bottom: number): Set<string> {
    const rows = new Set<string>();
    for (const row of content.querySelectorAll<HTMLElement>("[data-row]")) {
        const rect = row.getBoundingClientRect();
        if (rect.bottom > top && rect.top < bottom) rows.add(row.dataset.row!);
    }
    return rows;
}

/** Scrolls `element` to `left` (and `top` when given). */
export function scrollView(element: HTMLElement, left: number, top?: number): void {
    element.scrollLeft = left;
    if (top !== undefined) element.scrollTop = top;
}
