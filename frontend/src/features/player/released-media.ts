// Media elements that the player stops showing let go of their file at once.
// A detached element that is still loading (preload "auto") keeps itself
// alive, with its decoder, its buffers and the handlers React left on it,
// until its load ends; scrubbing past clips piled them up by the dozen.
import { useCallback, type RefCallback, type RefObject } from "react";

/** Stops `element` and drops its resource, so that nothing keeps it or its decoder. */
export function releaseMedia(element: HTMLMediaElement): void {
    element.pause();
    element.removeAttribute("src");
    element.load();
}

/**
 * A ref callback that keeps `elementRef` and releases the media element once
 * it has left the document.
 * The check waits a microtask: React detaches a ref before it removes the
 * element, and StrictMode detaches and attaches again an element that stays.
 */
export function useReleasedMedia<T extends HTMLMediaElement>(elementRef: RefObject<T | null>): RefCallback<T> {
    return useCallback(
        (node: T | null) => {
            elementRef.current = node;
            if (!node) return;
            return () => {
                if (elementRef.current === node) elementRef.current = null;
                queueMicrotask(() => {
                    if (!node.isConnected) releaseMedia(node);
                });
            };
        },
        [elementRef],
    );
}
