// The part of a long view that is drawn: the part in sight with one view's
// length of overscan on each side, in steps of a view's length, so that
// scrolling redraws only when it crosses a step. The timeline's lanes use it
// in seconds, the bin's lists in pixels.
export interface DrawnWindow {
    from: number;
    to: number;
}

export function drawnWindow(from: number, to: number): DrawnWindow {
    const span = to - from;
    // Before the view has a length, everything is drawn.
    if (!(span > 0) || !Number.isFinite(span)) return { from: -Infinity, to: Infinity };
    const step = Math.floor(from / span);
    return { from: (step - 1) * span, to: (step + 3) * span };
}

/** Before the view is measured: no seconds at all. */
export const nothingDrawn: DrawnWindow = { from: Infinity, to: -Infinity };
