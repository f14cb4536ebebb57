/** @vitest-environment jsdom */
import { beforeEach, describe, expect, it } from "vitest";
import { createBridge } from "../../src/bridge/bridge";
import { operationNames } from "../../src/bridge/operations";
import { setInterfaceLocale } from "../../src/language/language";
import type { Timeline } from "../../src/model/timeline";
import type { ShellEvent, VantrelShell } from "../../src/shell/shell-interface";
import type { AgentEvent } from "../../src/model/agent-event";
import { nextToolPart } from "../../src/features/agent-panel/tool-parts";

/** A shell whose `native_call` answers from `answers` and records what it was sent; events go to the listeners. */
function fakeShell(answers: Record<string, unknown> = {}) {
    const sent: { operation: string; args: Record<string, unknown> }[] = [];
    const listeners = new Map<string, (event: ShellEvent) => void>();
    const shell = {
        invoke: async (_command: string, request?: Record<string, unknown>) => {
            const { operation, args } = request as { operation: string; args: Record<string, unknown> };
            sent.push({ operation, args });
            if (answers[operation] instanceof Error) throw (answers[operation] as Error).message;
            return answers[operation] ?? null;
        },
        listen: async (event: string, handler: (event: ShellEvent) => void) => {
            listeners.set(event, handler);
            return async () => listeners.delete(event);
        },
    } as unknown as VantrelShell;
    const emit = (event: string, payload: unknown) => listeners.get(event)?.({ event, payload });
    return { shell, sent, emit };
}

describe("bridge", () => {
    beforeEach(() => setInterfaceLocale("en"));

    it("has one method per row, sending the positional values under the row's names, uiLocale last", async () => {
        const { shell, sent } = fakeShell({ renameProject: { id: "p1", name: "Trip", revision: 4 } });
        const bridge = createBridge(shell);
        for (const name of operationNames) expect(typeof bridge[name], name).toBe("function");
        await bridge.renameProject("p1", 3, "Trip");
        await bridge.configureStockProvider({ provider: "x", uiLocale: "zh" });
        await bridge.call("cancelJob", "j1");
        expect(sent).toEqual([
            { operation: "renameProject", args: { id: "p1", revision: 3, name: "Trip", uiLocale: "en" } },
            { operation: "configureStockProvider", args: { provider: "x", uiLocale: "en" } },
            { operation: "cancelJob", args: { id: "j1", uiLocale: "en" } },
        ]);
    });

    it("parses answers once: members it does not know are kept, a malformed answer is an error naming the operation", async () => {
        const timeline: Timeline = { tracks: [{ id: "v1", kind: "video", lane: 2 }], clips: [] };
        const { shell } = fakeShell({
            undo: { id: "p1", name: "Trip", revision: 4, timeline, colour: "blue" },
            setTimeline: { id: "p1", name: "Trip", revision: "4" },
        });
        const bridge = createBridge(shell);
        expect(await bridge.undo("p1", 3)).toMatchObject({ revision: 4, colour: "blue", timeline: { tracks: [{ lane: 2 }] } });
        await expect(bridge.setTimeline("p1", 3, timeline, "edit")).rejects.toThrow(/^Unexpected answer from setTimeline: revision \(/);
    });

    it("keeps the media base of the start-up view and rethrows a rejection as its text", async () => {
        const { shell } = fakeShell({
            bootstrap: { mediaBaseUrl: "http://127.0.0.1:9/m", appVersion: "1", projects: [], jobs: [] },
            undo: new Error("版本无效"),
        });
        const bridge = createBridge(shell);
        await bridge.bootstrap();
        expect(window.__VANTREL_MEDIA_BASE__).toBe("http://127.0.0.1:9/m");
        await expect(bridge.undo("p1", 1)).rejects.toThrow(/^版本无效$/);
    });

    it("gives file drags their phase and paths, and drops events of another shape", async () => {
        const { shell, emit } = fakeShell();
        const bridge = createBridge(shell);
        const drags: unknown[] = [];
        const changes: unknown[] = [];
        bridge.onFileDrag((phase, paths) => drags.push([phase, paths]));
        bridge.onProjectChanged((payload) => changes.push(payload));
        await Promise.resolve();
        emit("vantrel-file-drop", { phase: "enter", paths: ["/a.mp4"] });
        emit("vantrel-file-drop", { phase: "over", paths: ["/a.mp4"] });
        emit("vantrel-file-drop", { phase: "leave", paths: ["/a.mp4"] });
        emit("vantrel-file-drop", { phase: "drop" });
        emit("vantrel-file-drop", { phase: "sideways" });
        emit("project-changed", { projectId: "p1" });
        emit("project-changed", "p1");
        expect(drags).toEqual([
            ["enter", ["/a.mp4"]],
            ["leave", []],
            ["drop", []],
        ]);
        expect(changes).toEqual([{ projectId: "p1" }]);
    });

    const toolEvent = (tool: unknown) => ({
        schemaVersion: 1,
        projectId: "p1",
        requestId: "r1",
        sessionId: "",
        sequence: 3,
        elapsedMs: 40,
        stage: "running",
        message: "mcp__vantrel__split_clip · completed",
        toolCallId: "n-1",
        toolStatus: "completed",
        toolTitle: "mcp__vantrel__split_clip",
        content: null,
        rawInput: null,
        rawOutput: null,
        tool,
    });

    it.each<[string, unknown, string | undefined]>([
        ["an agent that named no tool", { toolCallId: "n-1", title: "mcp__vantrel__split_clip", kind: "edit", status: "completed", toolName: null }, undefined],
        ["a tool name under name", { toolCallId: "n-1", name: "split_clip", toolName: "split_clip", kind: "edit" }, "split_clip"],
        ["members of other kinds", { toolCallId: "n-1", title: 12, kind: { edit: true }, name: null, toolName: ["x"] }, undefined],
    ])("passes on an agent event from %s, and its tool part falls back where a member is no text", async (_, tool, name) => {
        const { shell, emit } = fakeShell();
        const events: AgentEvent[] = [];
        createBridge(shell).onAgentEvent((event) => events.push(event));
        await Promise.resolve();
        emit("agent-event", toolEvent(tool));
        expect(events).toHaveLength(1);
        const part = nextToolPart(events[0], { kind: "tool", id: "n-1", title: "old", name: "old_name", toolKind: "old", status: "in_progress", detail: "" });
        expect(part).toMatchObject({ id: "n-1", title: "mcp__vantrel__split_clip", name: name ?? "old_name", status: "completed" });
    });

    it("passes on a permission request whose tool call is null and whose options the agent numbered", async () => {
        const { shell, emit } = fakeShell();
        const events: AgentEvent[] = [];
        createBridge(shell).onAgentEvent((event) => events.push(event));
        await Promise.resolve();
        emit("agent-event", {
            projectId: "p1",
            requestId: "r1",
            sequence: 2,
            stage: "running",
            message: "Agent 请求操作授权",
            permission: {
                token: "t1",
                toolCall: null,
                options: [{ optionId: 1, name: "Allow" }, { optionId: "deny", name: "Deny", kind: "reject_once" }, "stray"],
            },
        });
        expect(events.map((event) => event.permission)).toEqual([
            { token: "t1", options: [{ name: "Allow" }, { optionId: "deny", name: "Deny", kind: "reject_once" }] },
        ]);
    });
});
