// The page's bridge to the backend, `window.caddrel`: one method per row of
// the operation table, each a `native_call` with the operation's named
// arguments whose answer is parsed once here, and the event subscriptions.
// Built once, only inside the desktop shell.
import type { z } from "zod";
import { interfaceLocale, translate } from "../language/language";
import type { VantrelShell } from "../shell/shell-interface";
import { traced, tracedAsync } from "../trace/trace-marks";
import { backendEvents, type BackendEventName, type BackendEventPayload } from "./events";
import { operationNames, operations, type OperationName, type OperationParameters, type OperationResult } from "./operations";

export type Unsubscribe = () => void;
export type FileDragPhase = "enter" | "leave" | "drop";

/** Calls `operation` through `native_call`; `uiLocale` goes last, so it replaces one the arguments carry. */
export async function callNative(shell: VantrelShell, operation: string, args: Record<string, unknown> = {}): Promise<unknown> {
    try {
        return await shell.invoke("native_call", { operation, args: { ...args, uiLocale: interfaceLocale() } });
    } catch (rejection) {
        throw new Error(typeof rejection === "string" ? rejection : String(rejection), { cause: rejection });
    }
}

/** `value` read with `schema`; a value of another shape is an error naming where it came from. */
export function parseAnswer<T>(source: string, schema: z.ZodType<T>, value: unknown): T {
    const parsed = schema.safeParse(value);
    if (parsed.success) return parsed.data;
    const issue = parsed.error.issues[0];
    const where = issue?.path.join(".") || "—";
    throw new Error(translate("{0} 的回答无效：{1}（{2}）", { 0: source, 1: where, 2: issue?.message ?? "" }));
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

/** One method per operation, named as the operation, answering its parsed result. */
export type OperationMethods = { [K in OperationName]: (...values: OperationParameters<K>) => Promise<OperationResult<K>> };

type Subscription<T> = (handler: (payload: T) => void) => Unsubscribe;

export interface Bridge extends OperationMethods {
    /** Calls `operation` by name with its positional parameters. */
    call<K extends OperationName>(operation: K, ...values: OperationParameters<K>): Promise<OperationResult<K>>;
    onUpdateStatus: Subscription<BackendEventPayload<"update-status">>;
    onCheckUpdate: Subscription<BackendEventPayload<"check-update">>;
    onShowAbout: Subscription<BackendEventPayload<"show-about">>;
    onAgentEvent: Subscription<BackendEventPayload<"agent-event">>;
    onProjectChanged: Subscription<BackendEventPayload<"project-changed">>;
    onJobProgress: Subscription<BackendEventPayload<"job-progress">>;
    onFileDrag: (handler: (phase: FileDragPhase, paths: string[]) => void) => Unsubscribe;
}

declare global {
    interface Window {
        caddrel?: Bridge;
        __VANTREL_MEDIA_BASE__?: string;
    }
}

/** The arguments object of a call: the values under the row's names, or the one object as it is. */
function argumentsOf(operation: OperationName, values: readonly unknown[]): Record<string, unknown> {
    const names = operations[operation].parameters.names;
    if (names === "whole-object") return { ...(values[0] as Record<string, unknown> | undefined) };
    return Object.fromEntries(names.map((name, index) => [name, values[index]]));
}

/** Builds the bridge over `shell`. */
export function createBridge(shell: VantrelShell): Bridge {
    async function call(operation: OperationName, ...values: unknown[]): Promise<unknown> {
        const answer = await tracedAsync(`bridge:${operation}`, () => callNative(shell, operation, argumentsOf(operation, values)));
        const result: unknown = traced(`bridge:${operation}:parse`, () => parseAnswer(operation, operations[operation].result as z.ZodType<unknown>, answer));
        if (operation === "bootstrap") {
            const base = (result as OperationResult<"bootstrap">).mediaBaseUrl;
            if (typeof base === "string") window.__VANTREL_MEDIA_BASE__ = base;
        }
        return result;
    }
    const methods = Object.fromEntries(operationNames.map((operation) => [operation, (...values: unknown[]) => call(operation, ...values)]));

    function subscription<K extends BackendEventName>(event: K): Subscription<BackendEventPayload<K>> {
        const schema = backendEvents[event] as z.ZodType<BackendEventPayload<K>>;
        return (handler) =>
            listenBackendEvent<unknown>(shell, event, (payload) => {
                // A payload of another shape is dropped: an event has no caller to tell.
                const parsed = schema.safeParse(payload);
                if (parsed.success) handler(parsed.data);
            });
    }
    const fileDrops = subscription("vantrel-file-drop");

    return {
        ...(methods as OperationMethods),
        call: call as Bridge["call"],
        onUpdateStatus: subscription("update-status"),
        onCheckUpdate: subscription("check-update"),
        onShowAbout: subscription("show-about"),
        onAgentEvent: subscription("agent-event"),
        onProjectChanged: subscription("project-changed"),
        onJobProgress: subscription("job-progress"),
        onFileDrag: (handler) =>
            fileDrops(({ phase, paths }) => {
                if (phase !== "over") handler(phase, phase === "leave" ? [] : (paths ?? []));
            }),
    };
}

/** The bridge of this page, when there is one. */
export function pageBridge(): Bridge | undefined {
    return typeof window === "undefined" ? undefined : window.caddrel;
}
