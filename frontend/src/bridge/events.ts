// Every event that reaches the page: the backend's events with the schema of
// their payloads, and the page's own window events between screens.
import { z } from "zod";
import { agentEventSchema } from "../model/agent-event";
import { jobSchema } from "../model/job";
import { updateStatusSchema } from "../model/update-status";

export const backendEvents = {
    "project-changed": z.looseObject({ projectId: z.string().optional() }).nullable(),
    "job-progress": jobSchema.partial().loose().nullable(),
    "agent-event": agentEventSchema,
    "update-status": updateStatusSchema,
    "check-update": z.unknown(),
    "show-about": z.unknown(),
    // The shell's file drags over the window.
    "vantrel-file-drop": z.looseObject({ phase: z.enum(["enter", "over", "leave", "drop"]), paths: z.array(z.string()).optional() }),
};

export type BackendEventName = keyof typeof backendEvents;
export type BackendEventPayload<K extends BackendEventName> = z.infer<(typeof backendEvents)[K]>;

/** The page's window events between screens, each with its detail (undefined: none). */
export interface PageEvents {
    /** The account or the connection changed. */
    "vantrel-cloud-changed": { source?: string } | undefined;
    /** The balance may have changed. */
    "vantrel-credits-changed": undefined;
    "vantrel-open-account": undefined;
    "vantrel-generation-changed": undefined;
    "vantrel-start-login": { source?: "agent-picker" } | undefined;
}

export type PageEventName = keyof PageEvents;

export function dispatchPageEvent<K extends PageEventName>(name: K, detail?: PageEvents[K]): void {
    window.dispatchEvent(new CustomEvent(name, { detail }));
}

/** Listens to a page event; answers the function that stops listening. */
export function listenPageEvent<K extends PageEventName>(name: K, handler: (detail: PageEvents[K]) => void): () => void {
    const listener = (event: Event) => handler((event as CustomEvent<PageEvents[K]>).detail);
    window.addEventListener(name, listener);
    return () => window.removeEventListener(name, listener);
}
