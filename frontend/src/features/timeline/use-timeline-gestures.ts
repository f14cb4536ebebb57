// The lanes' pointer gestures wired to the window while the editor is shown.
import { useEffect, useLayoutEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type RefObject } from "react";
import { createGestureController, type GestureHost } from "./gesture-controller";
import type { MarqueeBox } from "./gesture-press";
import type { TimelineEditorModel } from "./use-timeline-editor";

export type { MarqueeBox };

type GestureController = ReturnType<typeof createGestureController>;

interface GestureContext {
    model: TimelineEditorModel;
    zoom: number;
    scroller: RefObject<HTMLDivElement | null>;
    content: RefObject<HTMLDivElement | null>;
    panHeld: RefObject<boolean>;
}

/** The gestures of the lanes, wired to the window while mounted. */
export function useTimelineGestures({ model, zoom, scroller, content, panHeld }: GestureContext) {
    const [marquee, setMarquee] = useState<MarqueeBox>();
    const controller = useRef<GestureController>(null);
    const host = useRef<GestureHost>(null);
    useLayoutEffect(() => {
        const next = { model, zoom, scrollerRef: scroller, contentRef: content, panHeld, setMarquee };
        if (host.current) Object.assign(host.current, next);
        else host.current = next;
    }, [model, zoom, scroller, content, panHeld]);
    useEffect(() => {
        const gestures = createGestureController(host.current!);
        controller.current = gestures;
        const onMove = (event: PointerEvent) => gestures.move(event.clientX, event.clientY);
        window.addEventListener("pointermove", onMove);
        window.addEventListener("pointerup", gestures.release);
        window.addEventListener("pointercancel", gestures.cancel);
        window.addEventListener("blur", gestures.cancel);
        return () => {
            gestures.cancel();
            window.removeEventListener("pointermove", onMove);
            window.removeEventListener("pointerup", gestures.release);
            window.removeEventListener("pointercancel", gestures.cancel);
            window.removeEventListener("blur", gestures.cancel);
        };
    }, []);
    return {
        onPointerDown: (event: ReactPointerEvent<HTMLDivElement>) => controller.current?.press(event),
        marquee,
        cancel: () => controller.current?.cancel(),
        isActive: () => controller.current?.isActive() ?? false,
    };
}
