// The update controller's link to the backend: one update operation at a
// time, checks 15 s after start, every 6 h, on focus when the last one is
// 6 h old and on request; every "update-status" replaces the status; a
// version found is downloaded by itself once per page life.
import type { Bridge } from "../bridge/bridge";
import { stripInvokeError } from "../failures/failure-text";
import type { UpdateStatus } from "../model/update-status";
import { appStore, changeUpdates } from "./app-store";
import { automaticDownloadVersion } from "./update-state";

export const firstCheckDelay = 15_000;
export const checkInterval = 21_600_000;

export type UpdateFlow = ReturnType<typeof createUpdateFlow>;

/** The flow, or none when this bridge cannot check for updates. */
export function updateFlowFor(bridge: Bridge): UpdateFlow | undefined {
    return typeof bridge.checkUpdate === "function" ? createUpdateFlow(bridge) : undefined;
}

export function createUpdateFlow(bridge: Bridge) {
    const held = () => appStore.get().updates;

    /** Runs one update operation unless one runs; its status is taken, its failure becomes the local error. */
    async function run(operation: () => Promise<UpdateStatus>): Promise<void> {
        if (held().running) return;
        changeUpdates(() => ({ running: true, localError: "" }));
        try {
            const status = await operation();
            changeUpdates(() => ({ status, running: false }));
        } catch (error) {
            changeUpdates(() => ({ localError: stripInvokeError(error), running: false }));
        }
    }

    function check(visible: boolean): void {
        if (visible) changeUpdates(() => ({ dialogOpen: true }));
        if (held().running) return;
        changeUpdates(() => ({ lastCheck: Date.now() }));
        void run(() => bridge.checkUpdate());
    }

    function download(): void {
        const state = held();
        if (state.running) return;
        const version = state.status.version;
        if (version) changeUpdates((updates) => ({ downloaded: new Set(updates.downloaded).add(version) }));
        void run(() => bridge.downloadUpdate());
    }

    async function cancelDownload(): Promise<void> {
        try {
            // The answer still says "downloading"; the stopped download's status follows as an event.
            await bridge.cancelUpdateDownload();
        } catch (error) {
            changeUpdates(() => ({ localError: stripInvokeError(error) }));
        }
    }

    /** Closes the dialog unless an installation runs; closing a "ready" update also dismisses its notice. */
    function closeDialog(): void {
        const { status } = held();
        if (status.phase === "installing") return;
        changeUpdates((updates) => ({
            dialogOpen: false,
            dismissedVersion: status.phase === "ready" && status.version ? status.version : updates.dismissedVersion,
        }));
    }

    /** Starts the checks and subscriptions; answers the function that stops them. */
    function connect(): () => void {
        let eventSeen = false;
        let requests = held().requests;
        const stops = [
            bridge.onUpdateStatus((status) => {
                eventSeen = true;
                changeUpdates(() => ({ status }));
            }),
            bridge.onCheckUpdate(() => check(true)),
        ];
        bridge.updateStatus().then(
            (status) => {
                if (!eventSeen) changeUpdates(() => ({ status }));
            },
            () => undefined,
        );
        let interval = 0;
        const first = window.setTimeout(() => {
            check(false);
            interval = window.setInterval(() => check(false), checkInterval);
        }, firstCheckDelay);
        const onFocus = () => {
            if (Date.now() - held().lastCheck >= checkInterval) check(false);
        };
        window.addEventListener("focus", onFocus);
        const follow = () => {
            const state = held();
            if (state.requests > requests) {
                requests = state.requests;
                check(true);
            }
            if (automaticDownloadVersion(held())) download();
        };
        const unsubscribe = appStore.subscribe(follow);
        follow();
        return () => {
            unsubscribe();
            window.clearTimeout(first);
            window.clearInterval(interval);
            window.removeEventListener("focus", onFocus);
            for (const stop of stops) stop();
        };
    }

    return {
        connect,
        check,
        download,
        cancelDownload,
        install: () => run(() => bridge.installUpdate()),
        openDialog: () => changeUpdates(() => ({ dialogOpen: true })),
        closeDialog,
        dismissNotice: () => changeUpdates((updates) => ({ dismissedVersion: updates.status.version ?? updates.dismissedVersion })),
    };
}
