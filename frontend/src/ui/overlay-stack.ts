// The dialogs and menus open over the page, the topmost last. A dialog takes
// the keys only while no dialog lies above it; the hint layer hides whenever
// one opens and draws no hint of what lies beneath a modal dialog.

interface OpenOverlay {
    element: HTMLElement;
    /** A modal dialog: what lies beneath it cannot be used. */
    modal: boolean;
}

const openOverlays: OpenOverlay[] = [];
const listeners = new Set<() => void>();

const announce = () => listeners.forEach((listener) => listener());

/** Puts `element` on top of the stack; the answer takes it off again. */
export function openOverlay(element: HTMLElement, modal: boolean): () => void {
    const entry = { element, modal };
    openOverlays.push(entry);
    announce();
    return () => {
        const at = openOverlays.indexOf(entry);
        if (at < 0) return;
        openOverlays.splice(at, 1);
        announce();
    };
}

/** The modal dialog on top, if any. */
export function topmostModal(): HTMLElement | undefined {
    return openOverlays.filter((overlay) => overlay.modal).at(-1)?.element;
}

/** Calls `listener` whenever a dialog or menu opens or closes; the answer stops it. */
export function onOverlaysChanged(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
}
