// The store's link to the backend, in one place: the start-up view once, the
// refresh poll every second and on every "project-changed", the About
// dialog from the menu and the file drags over the window.
import type { Bridge } from "../bridge/bridge";
import { appStore, askRefresh, changePanels, heldRevisions, receiveRefresh, receiveStartup, setNotice } from "./app-store";

export const refreshInterval = 1000;

let startup: Promise<unknown> | undefined;

/** Connects the store to `bridge`; answers the function that disconnects it. */
export function connectBackend(bridge: Bridge, importDroppedPaths: (paths: string[]) => unknown): () => void {
    startup ??= bridge.bootstrap().then(
        (view) => receiveStartup({ ...view, mediaBaseUrl: view.mediaBaseUrl ?? "" }),
        (error: unknown) => setNotice(error instanceof Error ? error.message : String(error)),
    );
    const refresh = () => {
        // Answers before the start-up view are dropped; asking them only
        // queues whole projects behind the start-up view's own answer.
        if (!appStore.get().backend) return;
        const ticket = askRefresh();
        return bridge.refresh(heldRevisions()).then(
            (result) => receiveRefresh(result, ticket),
            () => undefined,
        );
    };
    const timer = window.setInterval(refresh, refreshInterval);
    const unsubscribers = [
        bridge.onProjectChanged(() => void refresh()),
        bridge.onShowAbout(() => changePanels({ projectListOpen: false, assetDialog: undefined, aboutOpen: true })),
        bridge.onFileDrag((phase, paths) => {
            changePanels({ dragActive: phase === "enter" });
            if (phase === "drop" && paths.length > 0) importDroppedPaths(paths);
        }),
    ];
    return () => {
        window.clearInterval(timer);
        for (const unsubscribe of unsubscribers) unsubscribe();
    };
}
