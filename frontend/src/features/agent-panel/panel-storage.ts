// The panel's three stores in local storage: the conversations of all
// projects in one entry, and one queue and one draft per project. A store
// that cannot be read reads as empty; a failed write is ignored.
import type { ChatMessage, QueuedMessage } from "../../model/chat";
import { readStored, removeStored, writeStored } from "../../store/local-storage";

export const conversationsStorageKey = "vantrel.conversations.v1";
export const keptMessages = 40;

const queueKey = (projectKey: string) => `vantrel.queue.${projectKey}`;
const draftKey = (projectKey: string) => `vantrel.draft.${projectKey}`;

/** The panel's key of a project: its id, or "empty" without one. */
export const projectKeyOf = (projectId: string | undefined): string => projectId || "empty";

function readJson(key: string): unknown {
    try {
        return JSON.parse(readStored(key) ?? "null");
    } catch {
        return null;
    }
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

function allConversations(): Record<string, unknown> {
    const stored = readJson(conversationsStorageKey);
    return isRecord(stored) ? stored : {};
}

const isMessage = (entry: unknown): entry is ChatMessage =>
    isRecord(entry) && (entry.role === "user" || entry.role === "assistant") && typeof entry.text === "string";

export function readConversation(projectKey: string): ChatMessage[] {
    const entries = allConversations()[projectKey];
    return Array.isArray(entries) ? entries.filter(isMessage).slice(-keptMessages) : [];
}

/** Rewrites the project's entry with its last 40 messages. */
export function writeConversation(projectKey: string, messages: readonly ChatMessage[]): void {
    writeStored(conversationsStorageKey, JSON.stringify({ ...allConversations(), [projectKey]: messages.slice(-keptMessages) }));
}

export function readQueue(projectKey: string): QueuedMessage[] {
    const stored = readJson(queueKey(projectKey));
    if (!Array.isArray(stored)) return [];
    return stored.flatMap((entry): QueuedMessage[] => {
        if (typeof entry === "string") return [{ text: entry, context: {} }];
        if (!isRecord(entry) || typeof entry.text !== "string") return [];
        return [{ text: entry.text, context: isRecord(entry.context) ? entry.context : {} }];
    });
}

export function writeQueue(projectKey: string, queue: readonly QueuedMessage[]): void {
    writeStored(queueKey(projectKey), JSON.stringify(queue));
}

export function readDraft(projectKey: string): string {
    return readStored(draftKey(projectKey)) ?? "";
}

/** Keeps the composer's text; an empty composer removes the entry. */
export function writeDraft(projectKey: string, text: string): void {
    if (text) writeStored(draftKey(projectKey), text);
    else removeStored(draftKey(projectKey));
}
