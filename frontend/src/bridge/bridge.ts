// The page's bridge to the backend, `window.caddrel`: one method per backend
// operation, each a `native_call` with the operation's named arguments, and
// the event subscriptions. Built once, only inside the desktop shell.
import { interfaceLocale } from "../language/language";
import type { VantrelShell } from "../shell/shell-interface";

type Args = Record<string, unknown>;
export type Unsubscribe = () => void;
export type FileDragPhase = "enter" | "leave" | "drop";

/** Positional parameter names of each operation, in order. */
const operationParameters: Record<string, readonly string[]> = {
    ...Object.fromEntries(
        [
            "projectStorage", "chooseProjectDirectory", "resetProjectDirectory", "updateStatus", "checkUpdate",
            "downloadUpdate", "cancelUpdateDownload", "installUpdate", "analyticsPreference", "cloudAgentModels",
            "cloudAccount", "cloudAuthorize", "cloudLogin", "cloudLoginPoll", "cloudDisconnect", "stockProviders",
            "agents", "listModels", "bootstrap", "refresh", "importVideo",
        ].map((name) => [name, []]),
    ),
    setAnalyticsPreference: ["enabled"],
    setInterfaceLanguage: ["language"],
    configureCloud: ["url"],
    openUrl: ["url"],
    createProject: ["name"],
    ...Object.fromEntries(
        ["coverTemplates", "openProjectFolder", "cancelAgent", "agentStatus", "cancelJob", "silence", "preparePreview"].map(
            (name) => [name, ["id"]],
        ),
    ),
    ...Object.fromEntries(["importCoverImage", "deleteProject", "importAssets", "undo"].map((name) => [name, ["id", "revision"]])),
    renameProject: ["id", "revision", "name"],
    removeAsset: ["id", "revision", "assetId"],
    renameAsset: ["id", "revision", "assetId", "name"],
    importAssetPaths: ["id", "revision", "paths"],
    setTimeline: ["id", "revision", "timeline", "reason"],
    edit: ["id", "revision", "segments", "reason"],
    highlightCaptions: ["id", "revision", "agent"],
    captureCoverFrame: ["id", "revision", "seconds"],
    saveCoverGroup: ["id", "revision", "group"],
    saveCover: ["id", "revision", "cover"],
    previewCover: ["id", "cover"],
    exportCover: ["id", "cover"],
    coverBackground: ["id", "background"],
    exportCoverGroup: ["id", "group", "sizes"],
    saveCoverTemplate: ["id", "name", "cover"],
    prepareAssetPreview: ["id", "assetId"],
    prepareWaveform: ["id", "assetId"],
    revealAsset: ["id", "assetId"],
    agentConfigOptions: ["id", "agentId"],
    setAgentConfigOption: ["id", "agentId", "configId", "value"],
    proposeWithAgent: ["id", "prompt", "agent", "history", "requestId", "graphicContext", "skillId"],
    propose: ["id", "prompt"],
    respondPermission: ["token", "optionId"],
    exportVideo: ["id", "range"],
    reveal: ["path"],
    saveSettings: ["settings"],
    copy: ["text"],
    tool: ["name", "arguments"],
};

/** The operation names of the bridge (configureStockProvider passes its object unchanged). */
export const bridgeOperations = [...Object.keys(operationParameters), "configureStockProvider"];

/** Calls `operation` through `native_call`; `uiLocale` goes last, so it replaces one the arguments carry. */
export async function callNative<T = unknown>(shell: VantrelShell, operation: string, args: Args = {}): Promise<T> {
    try {
        return await shell.invoke<T>("native_call", { operation, args: { ...args, uiLocale: interfaceLocale() } });
    } catch (rejection) {
        throw new Error(typeof rejection === "string" ? rejection : String(rejection));
    }
}

/** Subscribes to a backend event; the returned function also removes a subscription still completing. */
export function listenBackendEvent<T>(shell: VantrelShell, event: string, handler: (payload: T) => void): Unsubscribe {
    let removed = false;
    let remove: (() => unknown) | undefined;
    shell
        .listen<T>(event, (received) => {
            if (!removed) handler(received.payload);
        })
        .then((unlisten) => {
            remove = unlisten;
            if (removed) void Promise.resolve(unlisten()).catch(() => undefined);
        })
        .catch(() => undefined);
    return () => {
        if (removed) return;
        removed = true;
        if (remove) void Promise.resolve(remove()).catch(() => undefined);
    };
}

/** The bridge: the operation methods by name (each answers its operation's result), and the subscriptions. */
export interface Bridge {
    // eslint-disable-next-line @typescript-eslint/no-explicit-any
    [operation: string]: (...parameters: any[]) => any;
    onUpdateStatus: (handler: (payload: unknown) => void) => Unsubscribe;
    onCheckUpdate: (handler: (payload: unknown) => void) => Unsubscribe;
    onShowAbout: (handler: (payload: unknown) => void) => Unsubscribe;
    onAgentEvent: (handler: (payload: unknown) => void) => Unsubscribe;
    onProjectChanged: (handler: (payload: unknown) => void) => Unsubscribe;
    onJobProgress: (handler: (payload: unknown) => void) => Unsubscribe;
    onFileDrag: (handler: (phase: FileDragPhase, paths: string[]) => void) => Unsubscribe;
}

declare global {
    interface Window {
        caddrel?: Bridge;
        __VANTREL_MEDIA_BASE__?: string;
    }
}

/** Builds the bridge over `shell`. */
export function createBridge(shell: VantrelShell): Bridge {
    const bridge: Record<string, unknown> = {};
    for (const [operation, names] of Object.entries(operationParameters)) {
        bridge[operation] = (...values: unknown[]) =>
            callNative(shell, operation, Object.fromEntries(names.map((name, index) => [name, values[index]])));
    }
    bridge.configureStockProvider = (args: Args) => callNative(shell, "configureStockProvider", args);
    bridge.bootstrap = async () => {
        const result = await callNative<{ mediaBaseUrl?: string }>(shell, "bootstrap");
        if (result && typeof result.mediaBaseUrl === "string") window.__VANTREL_MEDIA_BASE__ = result.mediaBaseUrl;
        return result;
    };
    const subscription = (event: string) => (handler: (payload: unknown) => void) => listenBackendEvent(shell, event, handler);
    bridge.onUpdateStatus = subscription("update-status");
    bridge.onCheckUpdate = subscription("check-update");
    bridge.onShowAbout = subscription("show-about");
    bridge.onAgentEvent = subscription("agent-event");
    bridge.onProjectChanged = subscription("project-changed");
    bridge.onJobProgress = subscription("job-progress");
    bridge.onFileDrag = (handler: (phase: FileDragPhase, paths: string[]) => void) =>
        listenBackendEvent<{ phase: string; paths?: string[] }>(shell, "vantrel-file-drop", ({ phase, paths }) => {
            const list = Array.isArray(paths) ? paths : [];
            if (phase === "enter") handler("enter", list);
            else if (phase === "leave") handler("leave", []);
            else if (phase === "drop") handler("drop", list);
        });
    return bridge as unknown as Bridge;
}

/** The bridge of this page, when there is one. */
export function pageBridge(): Bridge | undefined {
    return typeof window === "undefined" ? undefined : window.caddrel;
}
