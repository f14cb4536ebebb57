// A value held outside React: read, replaced through an updater, watched by
// subscribers; screens read slices of it with `useSelector`.
import { useSyncExternalStore } from "react";

export interface ExternalStore<S> {
    get(): S;
    update(change: (held: S) => S): void;
    subscribe(subscriber: () => void): () => void;
}

export function createExternalStore<S>(initial: S): ExternalStore<S> {
    let state = initial;
    const subscribers = new Set<() => void>();
    return {
        get: () => state,
        update(change) {
            const next = change(state);
            if (next === state) return;
            state = next;
            for (const subscriber of [...subscribers]) subscriber();
        },
        subscribe(subscriber) {
            subscribers.add(subscriber);
            return () => subscribers.delete(subscriber);
        },
    };
}

/** The slice `select` reads of `store`; the screen renders again when it changes. Selectors answer held values, never new objects. */
export function useSelector<S, T>(store: ExternalStore<S>, select: (state: S) => T): T {
    return useSyncExternalStore(
        store.subscribe,
        () => select(store.get()),
        () => select(store.get()),
    );
}
