// The window's drag and maximise gestures over the page's drag regions.

const interactive = 'button, a, input, select, textarea, label, summary, [role="button"], [tabindex], [contenteditable=""], [contenteditable="true"]';

function inDragRegion(target: EventTarget | null): boolean {
    if (!(target instanceof Element)) return false;
    return target.closest("[data-window-drag-region]") !== null && target.closest(interactive) === null;
}

/** A primary press in a drag region starts dragging the window; a primary double click toggles maximise. */
export function bindWindowGestures(document: Document, startDragging: () => Promise<unknown>, toggleMaximize: () => Promise<unknown>): () => void {
    const gesture = (run: () => Promise<unknown>) => (event: MouseEvent) => {
        if (event.button !== 0 || !inDragRegion(event.target)) return;
        event.preventDefault();
        run().catch((error: unknown) => console.warn("window gesture failed", error));
    };
    const press = gesture(startDragging);
    const doubleClick = gesture(toggleMaximize);
    // The second press of a double click must not start a drag over the maximise.
    const mouseDown = (event: MouseEvent) => {
        if (event.detail < 2) press(event);
    };
    document.addEventListener("mousedown", mouseDown);
    document.addEventListener("dblclick", doubleClick);
    return () => {
        document.removeEventListener("mousedown", mouseDown);
        document.removeEventListener("dblclick", doubleClick);
    };
}

/** The built-in context menu only inside inputs, text areas and editable elements. */
export function suppressContextMenu(document: Document): void {
    document.addEventListener("contextmenu", (event) => {
        const target = event.target;
        if (target instanceof Element && target.closest('input, textarea, [contenteditable=""], [contenteditable="true"]')) return;
        event.preventDefault();
    });
}
