// A reply's tool parts as agent events build them, and how they end with
// the turn.
import type { AgentEvent } from "../../model/agent-event";
import type { MessagePart, ToolPart, ToolStatus } from "../../model/chat";
import { toolStatuses } from "../../model/chat";
import { findMediaGenerationForm } from "../../model/media-generation-form";

export const detailLimit = 800;

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);
const text = (value: unknown): string | undefined => (typeof value === "string" && value !== "" ? value : undefined);

function itemText(item: unknown): string | undefined {
    if (typeof item === "string") return item;
    if (!isRecord(item)) return undefined;
    if (item.type === "text") return typeof item.text === "string" ? item.text : undefined;
    if (item.type === "content" && isRecord(item.content)) return typeof item.content.text === "string" ? item.content.text : undefined;
    if (item.type === "diff" && typeof item.path === "string") return `修改 ${item.path}`;
    if (item.type === "resource" && isRecord(item.resource)) return typeof item.resource.uri === "string" ? item.resource.uri : undefined;
    return undefined;
}

/** An event's content as one text: its items joined by line breaks, trimmed, cut to 800 characters plus "…". */
export function contentText(content: unknown): string {
    const items = Array.isArray(content) ? content : content === undefined || content === null ? [] : [content];
    const joined = items
        .map(itemText)
        .filter((item): item is string => item !== undefined)
        .join("\n")
        .trim();
    return joined.length > detailLimit ? `${joined.slice(0, detailLimit)}…` : joined;
}

/** The command a tool input runs: a string, or the `command` or `cmd` of an object. */
export function commandOf(input: unknown): string | undefined {
    if (typeof input === "string") return text(input);
    if (!isRecord(input)) return undefined;
    for (const value of [input.command, input.cmd]) {
        if (typeof value === "string") return text(value);
        if (Array.isArray(value) && value.every((word) => typeof word === "string")) return text(value.map((word) => JSON.stringify(word)).join(" "));
    }
    return undefined;
}

const asStatus = (value: unknown): ToolStatus | undefined => (toolStatuses.includes(value as ToolStatus) ? (value as ToolStatus) : undefined);

/** The title an event's message gives: without a trailing " · " and the word after it. */
const titleFromMessage = (message: string | undefined) => text(message?.replace(/ · \S*$/, ""));

/** Finds the media-generation form an event's tool offers. */
export type MediaFormFinder = (event: AgentEvent, part: ToolPart) => unknown;

/** The parameter card's form in the event's full content, read before it is cut down to the part's detail. */
export const findEventMediaForm: MediaFormFinder = (event, part) => findMediaGenerationForm({ name: part.name, status: part.status, content: event.content });

/** The tool part that `event` makes of `old` (the part with its id, when there is one). */
export function nextToolPart(event: AgentEvent, old: ToolPart | undefined, findMediaForm?: MediaFormFinder): ToolPart {
    const tool = isRecord(event.tool) ? event.tool : {};
    const detail = contentText(event.content);
    const part: ToolPart = {
        kind: "tool",
        id: event.toolCallId ?? "",
        title: text(event.toolTitle) ?? text(tool.title) ?? old?.title ?? titleFromMessage(event.message) ?? "执行工具",
        name: text(tool.toolName) ?? text(tool.name) ?? old?.name,
        toolKind: text(tool.kind) ?? old?.toolKind,
        command: commandOf(tool.rawInput) ?? commandOf(event.rawInput) ?? old?.command,
        status: asStatus(event.toolStatus) ?? old?.status ?? "in_progress",
        detail: detail || old?.detail || "",
    };
    const form = findMediaForm?.(event, part) ?? old?.mediaForm;
    return form === undefined ? part : { ...part, mediaForm: form };
}

/** The parts with `event`'s tool part created or replaced in place. */
export function withToolPart(parts: readonly MessagePart[], event: AgentEvent, findMediaForm?: MediaFormFinder): MessagePart[] {
    const at = parts.findIndex((part) => part.kind === "tool" && part.id === event.toolCallId);
    const next = nextToolPart(event, at >= 0 ? (parts[at] as ToolPart) : undefined, findMediaForm);
    return at >= 0 ? parts.map((part, index) => (index === at ? next : part)) : [...parts, next];
}

export const isUnfinished = (status: ToolStatus) => status === "in_progress" || status === "pending";

/** Unfinished tools at the end of a turn: stopped, interrupted by the failure, or just ended. */
export function finishParts(parts: readonly MessagePart[], outcome: "interrupted" | "failed" | undefined): MessagePart[] {
    const status: ToolStatus = outcome === "interrupted" ? "cancelled" : outcome === "failed" ? "interrupted" : "ended";
    return parts.map((part) => (part.kind === "tool" && isUnfinished(part.status) ? { ...part, status } : part));
}
