// One agent panel's life: the turn it sends, the agent events it accepts
// (only for the active request, with a rising sequence), stopping,
// permission answers, a turn resumed after a reload, and the queue that
// sends the next message whenever it is released. Answers that arrive after
// the panel closed change nothing.
import type { Bridge } from "../../bridge/bridge";
import { dispatchPageEvent } from "../../bridge/events";
import { stripInvokeError } from "../../failures/failure-text";
import type { AgentEvent } from "../../model/agent-event";
import type { AgentConfigOption } from "../../model/agent-config";
import type { ChatMessage, TurnPayload } from "../../model/chat";
import { lastMessages } from "../../model/chat";
import { createExternalStore, type ExternalStore } from "../../store/external-store";
import { modelErrorOf } from "./model-error";
import { initialPanelState, type PanelState } from "./panel-state";
import { readConversation, readDraft, readQueue, writeConversation, writeQueue } from "./panel-storage";
import { finishParts, type MediaFormFinder } from "./tool-parts";
import { applyTurnEvent, freshBuffers } from "./turn-events";

export type PanelBridge = Pick<Bridge, "proposeWithAgent" | "cancelAgent" | "respondPermission" | "agentStatus" | "onAgentEvent">;

/** What the panel reads and changes outside itself. */
export interface PanelHost {
    projectId: string;
    projectKey: string;
    agent(): string;
    ready(): boolean;
    busyLabel(): string;
    setBusyLabel(label: string): void;
    /** A proposal answered by a turn; undefined drops the held one. */
    holdProposal(proposal: Record<string, unknown> | undefined): void;
    proposalShown(): boolean;
    receiveAgentOptions(agent: string, options: readonly AgentConfigOption[]): void;
    now(): number;
    newRequestId(): string;
    findMediaForm?: MediaFormFinder;
}

const stoppedText = "已停止。已经执行的修改仍保留在项目中。";
const stoppedPattern = /已停止|已取消|\bcancell?ed\b/i;

export type PanelController = ReturnType<typeof createPanelController>;

export function createPanelController(bridge: PanelBridge, host: PanelHost) {
    const store: ExternalStore<PanelState> = createExternalStore(
        initialPanelState(readConversation(host.projectKey), readQueue(host.projectKey), readDraft(host.projectKey)),
    );
    let open = false;
    let starting = false;
    let sequence = 0;
    let stopAsked = false;
    let keptPayload: TurnPayload | undefined;
    let busySet = false;

    const change = (update: (held: PanelState) => Partial<PanelState>) => store.update((held) => ({ ...held, ...update(held) }));

    function appendMessage(message: ChatMessage): void {
        change((held) => ({ messages: [...held.messages, message].slice(-40) }));
        writeConversation(host.projectKey, store.get().messages);
    }

    const setQueue = (queue: PanelState["queue"]) => {
        change(() => ({ queue }));
        writeQueue(host.projectKey, queue);
    };

    /** The assistant's message of the ending turn, built from its buffers. */
    function replyMessage(text: string | undefined, outcome: ChatMessage["outcome"], failure: string | undefined, seconds: number): ChatMessage {
        const { activeId, buffers } = store.get();
        const parts = finishParts(buffers.parts, outcome);
        const joined = parts.map((part) => (part.kind === "text" ? part.text : "")).join("");
        return {
            id: activeId,
            role: "assistant",
            text: text ?? joined,
            ...(parts.length > 0 ? { parts } : {}),
            ...(buffers.reasoning ? { reasoning: buffers.reasoning } : {}),
            ...(outcome ? { outcome } : {}),
            ...(failure !== undefined ? { failure } : {}),
            durationSeconds: Math.max(0, Math.floor(seconds)),
        };
    }

    const secondsSinceStart = () => (host.now() - store.get().startedAt) / 1000;

    function endTurn(): void {
        change(() => ({ activeId: "", running: false, resumed: false, stopping: false, answering: false, buffers: freshBuffers("") }));
        sequence = 0;
        if (busySet) host.setBusyLabel("");
        busySet = false;
        if (host.agent() === "viz") dispatchPageEvent("vantrel-cloud-changed");
        pump();
    }

    const pauseQueue = () => change(() => ({ paused: true }));

    function endWithFailure(text: string, messageText?: string, seconds = secondsSinceStart()): void {
        const stopped = store.get().buffers.cancelled || stoppedPattern.test(text);
        if (stopped) {
            appendMessage(replyMessage(messageText, "interrupted", undefined, seconds));
            change(() => ({ banner: stoppedText }));
        } else {
            appendMessage(replyMessage(messageText, "failed", text, seconds));
            change(() => ({ banner: text }));
        }
        pauseQueue();
        endTurn();
    }

    function beginTurn(requestId: string, statusLine: string, resumed: boolean): void {
        sequence = 0;
        stopAsked = false;
        const now = host.now();
        change(() => ({
            activeId: requestId,
            running: true,
            resumed,
            stopping: false,
            answering: false,
            buffers: freshBuffers(statusLine),
            startedAt: now,
            lastEventAt: now,
            banner: undefined,
        }));
        busySet = true;
        host.setBusyLabel("agent");
    }

    /**
     * Sends a turn; `retry` sends the kept payload again without a new user message, and `started`
     * runs as soon as the turn has begun. Answers, once the turn has ended, whether it was sent.
     */
    async function send(input: TurnPayload, { retry = false, started }: { retry?: boolean; started?: () => void } = {}): Promise<boolean> {
        const held = store.get();
        const text = input.text.trim();
        if (!open || !host.projectId || host.busyLabel() || starting || held.running || !text || !host.ready()) return false;
        starting = true;
        const payload: TurnPayload = retry ? input : { ...input, text, history: lastMessages(held.messages, 10).map((message) => historyEntry(message)) };
        const requestId = host.newRequestId();
        keptPayload = payload;
        if (!retry)
            appendMessage({
                role: "user",
                text,
                ...(payload.graphic ? { graphic: payload.graphic } : {}),
                ...(payload.skillId ? { skillId: payload.skillId, skillName: payload.skillName } : {}),
            });
        beginTurn(requestId, "准备中", false);
        host.holdProposal(undefined);
        starting = false;
        started?.();
        const agent = host.agent();
        try {
            const result = await bridge.proposeWithAgent(host.projectId, payload.text, agent, payload.history, requestId, payload.graphic, payload.skillId);
            if (!open || store.get().activeId !== requestId) return true;
            finishWithResult(result);
        } catch (error) {
            if (!open || store.get().activeId !== requestId) return true;
            endWithFailure(stripInvokeError(error));
        }
        return true;
    }

    function finishWithResult(result: unknown): void {
        const record = typeof result === "object" && result !== null ? (result as Record<string, unknown>) : {};
        const summary = typeof record.summary === "string" ? record.summary : undefined;
        const modelError = summary === undefined ? undefined : modelErrorOf(summary);
        if (modelError !== undefined) {
            endWithFailure(modelError, summary);
            return;
        }
        appendMessage(replyMessage(summary, undefined, undefined, secondsSinceStart()));
        if ("segments" in record) {
            pauseQueue();
            host.holdProposal({ ...record, projectId: host.projectId });
        }
        endTurn();
    }

    function receiveEvent(event: AgentEvent): void {
        const held = store.get();
        if (!open || event.projectId !== host.projectKey || !held.activeId || event.requestId !== held.activeId) return;
        if (typeof event.sequence !== "number" || event.sequence <= sequence) return;
        sequence = event.sequence;
        change(() => ({ lastEventAt: host.now() }));
        if (Array.isArray(event.configOptions) && host.agent() !== "viz") host.receiveAgentOptions(host.agent(), event.configOptions as AgentConfigOption[]);
        if (event.stage === "cancelled") pauseQueue();
        if (held.resumed && ["complete", "error", "cancelled"].includes(event.stage)) {
            change((state) => ({ buffers: { ...state.buffers, cancelled: state.buffers.cancelled || event.stage === "cancelled" } }));
            finishResumed(event);
            return;
        }
        change((state) => ({ buffers: applyTurnEvent(state.buffers, event, host.findMediaForm) }));
    }

    function finishResumed(event: AgentEvent): void {
        const seconds = (event.elapsedMs ?? 0) / 1000;
        if (event.stage === "complete") {
            appendMessage(replyMessage(undefined, undefined, undefined, seconds));
            endTurn();
            return;
        }
        const text = event.message ?? "";
        if (event.stage === "cancelled") {
            appendMessage(replyMessage(undefined, "interrupted", undefined, seconds));
            change(() => ({ banner: stoppedText }));
        } else {
            appendMessage(replyMessage(undefined, "failed", text, seconds));
            change(() => ({ banner: text }));
        }
        pauseQueue();
        endTurn();
    }

    async function stop(): Promise<void> {
        if (!store.get().running || stopAsked) return;
        stopAsked = true;
        const requestId = store.get().activeId;
        pauseQueue();
        change(() => ({ stopping: true }));
        try {
            await bridge.cancelAgent(host.projectId);
        } catch {
            if (!open || store.get().activeId !== requestId) return;
            change(() => ({ stopping: false, banner: "暂时无法停止，请重试。" }));
        }
    }

    async function answerPermission(optionId: string | null): Promise<void> {
        const { buffers, answering, stopping, activeId } = store.get();
        const permission = buffers.permission;
        if (!permission || answering || stopping) return;
        change(() => ({ answering: true }));
        try {
            await bridge.respondPermission(permission.token, optionId);
            if (!open || store.get().activeId !== activeId) return;
            change((held) => ({ buffers: held.buffers.permission?.token === permission.token ? { ...held.buffers, permission: undefined } : held.buffers }));
        } catch {
            if (!open || store.get().activeId !== activeId) return;
            change(() => ({ banner: "授权选择未提交，请重试。" }));
        } finally {
            if (open && store.get().activeId === activeId) change(() => ({ answering: false }));
        }
    }

    async function resume(): Promise<void> {
        if (!host.projectId) return;
        try {
            const status = (await bridge.agentStatus(host.projectId)) as { running?: unknown; requestId?: unknown } | null;
            if (!open || store.get().running || starting || status?.running !== true || typeof status.requestId !== "string") return;
            beginTurn(status.requestId, "正在继续", true);
        } catch {
            // A panel that cannot ask simply starts idle.
        }
    }

    /** Whether the queue may send now. */
    function queueHeld(): boolean {
        const { paused, editing } = store.get();
        const busy = host.busyLabel();
        return paused || editing >= 0 || !host.projectId || !host.ready() || (busy !== "" && busy !== "agent");
    }

    /** Sends the next queued entry when the queue is released and no turn runs; a pause ends by itself once all is sent. */
    function pump(): void {
        if (!open) return;
        const { queue, running, paused } = store.get();
        if (running || starting) return;
        if (queue.length === 0) {
            if (paused) change(() => ({ paused: false }));
            return;
        }
        if (queueHeld() || host.busyLabel()) return;
        const [next, ...rest] = queue;
        setQueue(rest);
        void send({ text: next.text, history: [], ...next.context });
    }

    return {
        store,
        send,
        retry: () => (keptPayload ? send(keptPayload, { retry: true }) : Promise.resolve(false)),
        stop,
        answerPermission,
        receiveEvent,
        pump,
        setQueue,
        change,
        queueHeld,
        lastPayload: () => keptPayload,
        /** Starts listening and resuming; answers the function that closes the panel. */
        start(): () => void {
            open = true;
            const stopEvents = bridge.onAgentEvent(receiveEvent);
            void resume();
            return () => {
                open = false;
                stopEvents();
                // The busy mark of a turn this panel no longer follows would block every other screen.
                if (busySet && host.busyLabel() === "agent") host.setBusyLabel("");
                busySet = false;
            };
        },
    };
}

function historyEntry(message: ChatMessage): TurnPayload["history"][number] {
    return { role: message.role, text: message.text, ...(message.graphic ? { graphic: message.graphic } : {}) };
}
