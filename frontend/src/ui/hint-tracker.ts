// Which control's hint the page shows. Controls give their hint in the
// attribute "data-hint" (already translated) instead of a native `title`: the
// window's engine keeps a native tooltip up after a click opened a dialog
// over the control, until the pointer moves. Here a hint shows once the
// pointer has rested on its control for `hintDelay`, is hidden at once by a
// press, a key, the wheel, a scroll that moves its control, a drag, the
// window losing focus or a dialog or menu opening, and stays away until the
// pointer leaves that control. A control beneath an open modal dialog gets
// no hint.
import { onOverlaysChanged, topmostModal } from "./overlay-stack";

export const hintDelay = 500;
/** How often a shown hint looks whether its control is still there, allowed and saying the same. */
const recheckInterval = 250;

export interface ShownHint {
    anchor: HTMLElement;
    text: string;
    /** Where the pointer stood across the page when the hint came up. */
    pointerX: number;
}

const hintText = (element: HTMLElement) => element.dataset.hint?.trim() ?? "";

function hintedAncestor(target: EventTarget | null): HTMLElement | undefined {
    const element = target instanceof Element ? target.closest<HTMLElement>("[data-hint]") : null;
    return element ?? undefined;
}

function mayShow(element: HTMLElement): boolean {
    const modal = topmostModal();
    return element.isConnected && hintText(element) !== "" && (!modal || modal.contains(element));
}

/** Follows the pointer over `page` and tells `onChange` the hint to draw (none: draw nothing). The answer stops it. */
export function trackHints(page: Document, onChange: (hint: ShownHint | undefined) => void): () => void {
    const view = page.defaultView ?? window;
    let hovered: HTMLElement | undefined;
    // The hovered control's hint was dismissed: it comes back only after the pointer leaves.
    let spent = false;
    let pointerX = 0;
    let shown: ShownHint | undefined;
    let timer = 0;
    let recheck = 0;

    const publish = (next: ShownHint | undefined) => {
        if (next?.anchor === shown?.anchor && next?.text === shown?.text) return;
        shown = next;
        onChange(next);
    };
    const hide = () => {
        view.clearTimeout(timer);
        view.clearInterval(recheck);
        publish(undefined);
    };
    const dismiss = () => {
        spent = true;
        hide();
    };
    const show = () => {
        const anchor = hovered;
        if (!anchor || spent || !mayShow(anchor)) return;
        publish({ anchor, text: hintText(anchor), pointerX });
        recheck = view.setInterval(() => {
            if (hovered === anchor && mayShow(anchor)) publish({ anchor, text: hintText(anchor), pointerX: shown?.pointerX ?? pointerX });
            else hide();
        }, recheckInterval);
    };
    const hover = (anchor: HTMLElement | undefined) => {
        if (anchor === hovered) return;
        hide();
        hovered = anchor;
        spent = false;
        if (anchor) timer = view.setTimeout(show, hintDelay);
    };

    const onOver = (event: PointerEvent) => {
        if (event.pointerType === "touch") return;
        pointerX = event.clientX;
        hover(hintedAncestor(event.target));
    };
    const onMove = (event: PointerEvent) => {
        if (!shown) pointerX = event.clientX;
    };
    // Only a scroll that moves the hovered control hides its hint, not one of another panel.
    const onScroll = (event: Event) => {
        const scrolled = event.target;
        if (hovered && (scrolled instanceof Document || (scrolled instanceof Node && scrolled.contains(hovered)))) dismiss();
    };
    // Leaving the window: nothing is hovered any more.
    const onOut = (event: PointerEvent) => {
        if (event.relatedTarget === null) hover(undefined);
    };

    const pageEvents: [string, (event: never) => void][] = [
        ["pointerover", onOver],
        ["pointermove", onMove],
        ["pointerout", onOut],
        ["pointerdown", dismiss],
        ["keydown", dismiss],
        ["wheel", dismiss],
        ["scroll", onScroll],
        ["dragstart", dismiss],
        ["dragenter", dismiss],
    ];
    for (const [name, listener] of pageEvents) page.addEventListener(name, listener as EventListener, { capture: true, passive: true });
    view.addEventListener("blur", dismiss);
    const stopOverlays = onOverlaysChanged(dismiss);
    return () => {
        hide();
        for (const [name, listener] of pageEvents) page.removeEventListener(name, listener as EventListener, { capture: true });
        view.removeEventListener("blur", dismiss);
        stopOverlays();
    };
}
