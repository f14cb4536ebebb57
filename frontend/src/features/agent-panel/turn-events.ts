// What an accepted agent event does to the running turn's buffers: the
// permission, the stopped mark, the reasoning, the reply text, the tool
// parts and the status line, in that order of handling.
import type { AgentEvent, PermissionRequest } from "../../model/agent-event";
import type { MessagePart } from "../../model/chat";
import { withToolPart, type MediaFormFinder } from "./tool-parts";

export interface TurnBuffers {
    reply: string;
    reasoning: string;
    parts: MessagePart[];
    /** The status line events set; empty when the turn's own rule decides. */
    statusLine: string;
    permission?: PermissionRequest;
    /** A "cancelled" event was seen for this turn. */
    cancelled: boolean;
}

export const freshBuffers = (statusLine = "准备中"): TurnBuffers => ({ reply: "", reasoning: "", parts: [], statusLine, cancelled: false });

const stageLines: Record<string, string> = { starting: "准备中", reconnecting: "正在继续", ready: "正在处理请求" };

/** The reply's new text: the delta, else what the preview adds to the held reply. */
function replyText(held: string, event: AgentEvent): string {
    if (event.delta !== undefined) return event.delta;
    if (event.preview !== undefined && event.preview.startsWith(held)) return event.preview.slice(held.length);
    return "";
}

function withText(parts: readonly MessagePart[], added: string): MessagePart[] {
    if (!added) return [...parts];
    const last = parts[parts.length - 1];
    if (last?.kind === "text") return [...parts.slice(0, -1), { kind: "text", text: last.text + added }];
    return [...parts, { kind: "text", text: added }];
}

function planLine(plan: unknown): string | undefined {
    if (!Array.isArray(plan)) return undefined;
    const entry = plan.find((step) => typeof step === "object" && step !== null && (step as { status?: unknown }).status === "in_progress") as
        { content?: unknown } | undefined;
    return typeof entry?.content === "string" ? entry.content : undefined;
}

/** The buffers after `event`, the ending stages of a resumed turn excepted (the caller handles those first). */
export function applyTurnEvent(held: TurnBuffers, event: AgentEvent, findMediaForm?: MediaFormFinder): TurnBuffers {
    let next: TurnBuffers = { ...held };
    if (event.permission) next.permission = event.permission;
    if (event.permissionResolved !== undefined) next.permission = undefined;
    if (event.stage === "cancelled") next.cancelled = true;

    if (event.stage === "thought") {
        const toolRunning = next.parts.some((part) => part.kind === "tool" && part.status === "in_progress");
        return {
            ...next,
            statusLine: toolRunning ? "" : "正在处理请求",
            reasoning: event.preview !== undefined ? event.preview : next.reasoning + (event.delta ?? ""),
        };
    }
    if (event.stage === "reply") {
        const added = replyText(next.reply, event);
        return {
            ...next,
            statusLine: "",
            reply: event.preview !== undefined ? event.preview : next.reply + added,
            parts: withText(next.parts, added),
        };
    }
    if (event.toolCallId !== undefined) return { ...next, statusLine: "", parts: withToolPart(next.parts, event, findMediaForm) };
    const stageLine = stageLines[event.stage];
    if (stageLine) return { ...next, statusLine: stageLine };
    const fromPlan = planLine(event.plan);
    if (fromPlan !== undefined) next = { ...next, statusLine: fromPlan };
    return next;
}
