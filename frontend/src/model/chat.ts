// The conversation of the assistant panel: its messages, the parts of a
// reply, the animation a message is about, and what a turn sends.
export const toolStatuses = ["in_progress", "pending", "completed", "failed", "cancelled", "interrupted", "ended"] as const;
export type ToolStatus = (typeof toolStatuses)[number];

export interface TextPart {
    kind: "text";
    text: string;
}

export interface ToolPart {
    kind: "tool";
    id: string;
    title?: string;
    name?: string;
    toolKind?: string;
    command?: string;
    status: ToolStatus;
    detail: string;
    /** The media-generation form a tool offers, when it offers one. */
    mediaForm?: unknown;
}

export type MessagePart = TextPart | ToolPart;

/** The animation a message is about, sent with it as its graphic context. */
export interface GraphicContext {
    projectId: string;
    templateId?: string;
    assetId?: string;
    at?: number;
    duration?: number;
    insert?: boolean;
    contentPatch?: Record<string, unknown>;
    [member: string]: unknown;
}

export interface ChatMessage {
    /** The request id of an assistant reply. */
    id?: string;
    role: "user" | "assistant";
    text: string;
    parts?: MessagePart[];
    reasoning?: string;
    outcome?: "interrupted" | "failed";
    failure?: string;
    durationSeconds?: number;
    graphic?: GraphicContext;
    skillId?: string;
    skillName?: string;
    /** Older records: a plain list of tool parts. */
    tools?: ToolPart[];
}

/** What a turn sends, kept so that the same turn can be sent again. */
export interface TurnPayload {
    text: string;
    history: { role: string; text: string; graphic?: GraphicContext }[];
    graphic?: GraphicContext;
    skillId?: string;
    skillName?: string;
}

/** What a queued message carries besides its text. */
export interface QueuedContext {
    graphic?: GraphicContext;
    skillId?: string;
    skillName?: string;
}

export interface QueuedMessage {
    text: string;
    context: QueuedContext;
}

/** A segment of a proposal as the card lists it, in seconds. */
export interface ProposalSegment {
    id: string;
    label?: string;
    start: number;
    end: number;
}

/** The last `count` messages. */
export const lastMessages = (messages: readonly ChatMessage[], count: number): ChatMessage[] => messages.slice(Math.max(0, messages.length - count));
