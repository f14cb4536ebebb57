/** @vitest-environment jsdom */
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { AgentEvent } from "../../src/model/agent-event";
import { createPanelController, type PanelBridge, type PanelHost } from "../../src/features/agent-panel/panel-controller";
import type { KeyPress } from "../../src/commands/page-command";
import { createComposerActions } from "../../src/features/agent-panel/composer-actions";
import { bindPanelCommands, submitMessage } from "../../src/features/agent-panel/panel-commands";
import { statusLine } from "../../src/features/agent-panel/status-line";
import { setInterfaceLocale } from "../../src/language/language";

/** A promise the test settles when it likes. */
function later<T>() {
    let settle: { resolve: (value: T) => void; reject: (reason: unknown) => void } = { resolve: () => undefined, reject: () => undefined };
    const promise = new Promise<T>((resolve, reject) => (settle = { resolve, reject }));
    return { promise, ...settle };
}
const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

function scripted(status: unknown = { running: false }) {
    const turns: { requestId: string; answer: ReturnType<typeof later<unknown>> }[] = [];
    let listener: (event: AgentEvent) => void = () => undefined;
    const bridge: PanelBridge = {
        proposeWithAgent: (_id, _prompt, _agent, _history, requestId) => {
            const answer = later<unknown>();
            turns.push({ requestId, answer });
            return answer.promise;
        },
        cancelAgent: async () => null,
        respondPermission: async () => null,
        agentStatus: async () => status,
        onAgentEvent: (handler) => {
            listener = handler;
            return () => (listener = () => undefined);
        },
    };
    const held = { busy: "", proposal: undefined as Record<string, unknown> | undefined, time: 1_000, ids: 0 };
    const host: PanelHost = {
        projectId: "p1",
        projectKey: "p1",
        agent: () => "codex",
        ready: () => true,
        busyLabel: () => held.busy,
        setBusyLabel: (label) => (held.busy = label),
        holdProposal: (proposal) => (held.proposal = proposal),
        proposalShown: () => held.proposal !== undefined,
        receiveAgentOptions: () => undefined,
        now: () => held.time,
        newRequestId: () => `r${++held.ids}`,
    };
    const panel = createPanelController(bridge, host);
    return { panel, bridge, turns, held, emit: (event: Partial<AgentEvent>) => listener({ projectId: "p1", stage: "reply", ...event }) };
}

beforeEach(() => {
    localStorage.clear();
    setInterfaceLocale("zh");
});
afterEach(() => localStorage.clear());

describe("agent panel controller", () => {
    it("a turn answered after the panel closed changes nothing, and the busy mark does not outlive the panel", async () => {
        const { panel, turns, held } = scripted();
        const close = panel.start();
        void panel.send({ text: "one", history: [] });
        expect(held.busy).toBe("agent");
        close();
        expect(held.busy).toBe("");
        turns[0]!.answer.resolve({ summary: "late", segments: [] });
        await settled();
        expect(panel.store.get().messages).toEqual([{ role: "user", text: "one" }]);
        expect(held.proposal).toBeUndefined();
    });

    it("a second send while one is starting or running is refused", async () => {
        const { panel, turns } = scripted();
        panel.start();
        void panel.send({ text: "one", history: [] });
        expect(await panel.send({ text: "two", history: [] })).toBe(false);
        expect(turns).toHaveLength(1);
    });

    it("adopts a turn still running after a reload and ends it on its final event", async () => {
        const { panel, held, emit } = scripted({ running: true, requestId: "old" });
        panel.start();
        await settled();
        expect(panel.store.get()).toMatchObject({ running: true, resumed: true, activeId: "old" });
        expect(panel.store.get().buffers.statusLine).toBe("正在继续");
        expect(held.busy).toBe("agent");
        emit({ requestId: "old", sequence: 1, stage: "tool", toolCallId: "t", tool: { toolName: "generate_music" } });
        emit({ requestId: "old", sequence: 2, stage: "error", message: "模型返回格式无效，请重试", elapsedMs: 4_900 });
        const [reply] = panel.store.get().messages;
        expect(reply).toMatchObject({ id: "old", outcome: "failed", failure: "模型返回格式无效，请重试", durationSeconds: 4 });
        expect(reply?.parts).toMatchObject([{ status: "interrupted" }]);
        expect(panel.store.get()).toMatchObject({ running: false, paused: false, banner: "模型返回格式无效，请重试" });
        expect(held.busy).toBe("");
    });

    it("a model error answered as the summary fails the turn", async () => {
        const { panel, turns } = scripted();
        panel.start();
        void panel.send({ text: "one", history: [] });
        const summary = `Warning: Model metadata for x not found\n${JSON.stringify({ type: "error", status: 404, error: { message: "no such model" } })}`;
        turns[0]!.answer.resolve({ summary });
        await settled();
        expect(panel.store.get().messages[1]).toMatchObject({ outcome: "failed", failure: "no such model", text: summary });
    });

    it("stops once per turn and pauses the queue; a failed stop clears the mark and says so", async () => {
        const { panel, bridge } = scripted();
        const cancels: string[] = [];
        bridge.cancelAgent = async (id) => {
            cancels.push(id);
            throw new Error("busy");
        };
        panel.start();
        void panel.send({ text: "one", history: [] });
        await panel.stop();
        await panel.stop();
        expect(cancels).toEqual(["p1"]);
        expect(panel.store.get()).toMatchObject({ paused: true, stopping: false, banner: "暂时无法停止，请重试。", running: true });
    });

    it("the status line waits for a reply after 30 idle seconds, unless a permission is pending", async () => {
        const { panel, held, emit } = scripted();
        panel.start();
        void panel.send({ text: "one", history: [] });
        emit({ requestId: "r1", sequence: 1, stage: "tool", toolCallId: "t", tool: { toolName: "generate_music" }, toolStatus: "in_progress" });
        const line = (idleSeconds: number) => statusLine({ buffers: panel.store.get().buffers, stopping: false, idleSeconds });
        expect(line(29)).toEqual({ text: "正在生成音乐", idle: false });
        expect(line(30)).toEqual({ text: "正在等待回复", idle: true });
        emit({ requestId: "r1", sequence: 2, stage: "thought", permission: { token: "t" } });
        expect(line(45)).toEqual({ text: "等待你确认", idle: false });
        held.time += 5_000;
        emit({ requestId: "r1", sequence: 3, stage: "thought", permissionResolved: true });
        expect(panel.store.get().lastEventAt).toBe(6_000);
    });

    it("the sent text leaves the composer as its turn begins: a follow-up typed meanwhile is queued alone, a refused send keeps it", async () => {
        const { panel, turns, held } = scripted();
        const composer = createComposerActions(panel, "p1");
        panel.start();
        composer.setText("first");
        composer.putRequest("first", { graphic: { projectId: "p1", templateId: "t" } });
        void composer.submit();
        expect(panel.store.get()).toMatchObject({ running: true, composerText: "", attachment: {} });
        expect(localStorage.getItem("vantrel.draft.p1")).toBeNull();
        composer.setText("second");
        expect(await composer.submit()).toBe(true);
        expect(panel.store.get().queue).toEqual([{ text: "second", context: {} }]);

        turns[0]!.answer.reject(new Error("模型返回格式无效，请重试"));
        await settled();
        expect(panel.store.get()).toMatchObject({ running: false, paused: true, composerText: "", banner: "模型返回格式无效，请重试" });
        expect(panel.store.get().messages[0]).toMatchObject({ role: "user", text: "first", graphic: { templateId: "t" } });

        held.busy = "导出";
        composer.setText("third");
        panel.change(() => ({ queue: [], paused: false }));
        expect(await composer.submit()).toBe(false);
        expect(panel.store.get().composerText).toBe("third");
        expect(localStorage.getItem("vantrel.draft.p1")).toBe("third");
    });

    it("queues what is submitted while a turn runs, with its animation; an entry being edited holds the queue", async () => {
        const { panel, turns } = scripted();
        const composer = createComposerActions(panel, "p1");
        panel.start();
        composer.setText("first");
        await Promise.race([composer.submit(), settled()]);
        composer.putRequest("second", { graphic: { projectId: "p1", templateId: "t" }, graphicLabel: "T" });
        expect(await composer.submit()).toBe(true);
        composer.setText("third");
        await composer.submit();
        expect(panel.store.get().queue).toEqual([
            { text: "second", context: { graphic: { projectId: "p1", templateId: "t" } } },
            { text: "third", context: {} },
        ]);
        expect(panel.store.get().attachment).toEqual({});
        expect(JSON.parse(localStorage.getItem("vantrel.queue.p1") ?? "[]")).toHaveLength(2);
        composer.editEntry(0);
        turns[0]!.answer.resolve({ summary: "done" });
        await settled();
        expect(turns).toHaveLength(1);
        composer.saveEntry(0, "second, edited");
        expect(turns).toHaveLength(2);
        expect(panel.store.get().messages.at(-1)).toMatchObject({ role: "user", text: "second, edited", graphic: { templateId: "t" } });
        expect(panel.store.get().queue).toEqual([{ text: "third", context: {} }]);
    });
});

describe("the panel's commands", () => {
    function bound() {
        const setup = scripted();
        const composer = createComposerActions(setup.panel, "p1");
        setup.panel.start();
        return { ...setup, composer, commands: bindPanelCommands({ controller: setup.panel, composer }) };
    }

    it("send the composer's text, and queue what is submitted while the turn runs", async () => {
        const { commands, composer, turns, panel } = bound();
        composer.setText("one");
        void commands.submit();
        expect(turns).toHaveLength(1);
        composer.setText("two");
        expect(await commands.submit()).toBe(true);
        expect([turns.length, panel.store.get().queue.map((entry) => entry.text)]).toEqual([1, ["two"]]);
    });

    it("refuse a resend before any turn, and resend the kept turn after a failure without a new message", async () => {
        const { commands, composer, turns, panel } = bound();
        expect(await commands.retry()).toBe(false);
        expect(turns).toHaveLength(0);
        composer.setText("one");
        void commands.submit();
        turns[0]!.answer.reject(new Error("boom"));
        await settled();
        void commands.retry();
        expect(turns).toHaveLength(2);
        expect(panel.store.get().messages.filter((message) => message.role === "user")).toHaveLength(1);
    });

    it.each<[string, Partial<KeyPress>, boolean]>([
        ["Enter sends", {}, true],
        ["Shift+Enter breaks the line", { shiftKey: true }, false],
        ["Enter of an input method's composition is its own", { isComposing: true }, false],
        ["another key does nothing", { key: "a" }, false],
    ])("take their key: %s", (_, held, sends) => {
        const press: KeyPress = { key: "Enter", metaKey: false, ctrlKey: false, shiftKey: false, altKey: false, ...held };
        expect(submitMessage.key?.(press)).toBe(sends);
    });
});
