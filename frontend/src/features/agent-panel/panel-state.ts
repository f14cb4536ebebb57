// The state of one agent panel: the conversation, the running turn, the
// queue, the banner and the composer.
import type { PermissionRequest } from "../../model/agent-event";
import type { ChatMessage, GraphicContext, QueuedMessage, TurnPayload } from "../../model/chat";
import { freshBuffers, type TurnBuffers } from "./turn-events";

export interface AttachedSkill {
    id: string;
    name: string;
}

/** What the composer holds besides its text. */
export interface ComposerAttachment {
    graphic?: GraphicContext;
    graphicLabel?: string;
    skill?: AttachedSkill;
}

export interface SetAsideDraft extends ComposerAttachment {
    text: string;
}

export interface PanelState {
    messages: ChatMessage[];
    /** The running turn's request id; empty while idle. */
    activeId: string;
    running: boolean;
    resumed: boolean;
    stopping: boolean;
    /** A permission answer is on its way. */
    answering: boolean;
    buffers: TurnBuffers;
    /** Milliseconds of the page clock when the turn started and when its last event was accepted. */
    startedAt: number;
    lastEventAt: number;
    queue: QueuedMessage[];
    paused: boolean;
    /** The index of the queued entry being edited, or -1. */
    editing: number;
    /** The error banner's text; undefined: no banner. */
    banner?: string;
    composerText: string;
    attachment: ComposerAttachment;
    setAside?: SetAsideDraft;
    /** Raised whenever the composer should take the focus. */
    focusRequests: number;
}

export function initialPanelState(messages: ChatMessage[], queue: QueuedMessage[], draft: string): PanelState {
    return {
        messages,
        activeId: "",
        running: false,
        resumed: false,
        stopping: false,
        answering: false,
        buffers: freshBuffers(""),
        startedAt: 0,
        lastEventAt: 0,
        queue,
        paused: queue.length > 0,
        editing: -1,
        composerText: draft,
        attachment: {},
        focusRequests: 0,
    };
}

export type { PermissionRequest, TurnPayload };
