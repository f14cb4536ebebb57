import { describe, expect, it } from "vitest";
import type { ToolPart } from "../../src/model/chat";
import { activityCounts, activityLabel, activityStatus, toolDetailsText } from "../../src/features/agent-panel/activity-summary";
import { modelErrorOf } from "../../src/features/agent-panel/model-error";
import { permissionOptionLabel } from "../../src/features/agent-panel/permission-labels";
import { replyBlocks } from "../../src/features/agent-panel/reply-blocks";
import { commandOf, contentText, finishParts, nextToolPart } from "../../src/features/agent-panel/tool-parts";
import { applyTurnEvent, freshBuffers } from "../../src/features/agent-panel/turn-events";

const tool = (id: string, name: string, status: ToolPart["status"] = "completed"): ToolPart => ({ kind: "tool", id, name, status, detail: "" });

describe("permission option labels", () => {
    it.each([
        [{ name: "Allow once" }, "允许本次"],
        [{ name: "approve this operation" }, "允许本次"],
        [{ name: "Allow for this session" }, "本会话允许"],
        [{ name: "approve session" }, "本会话允许"],
        [{ name: "Always allow" }, "始终允许"],
        [{ name: "allow always" }, "始终允许"],
        [{ name: "deny" }, "拒绝"],
        [{ name: "Reject this time" }, "拒绝"],
        [{ name: "always deny" }, "始终拒绝"],
        [{ name: "Cancelled" }, "取消"],
        [{ name: " 始终允许 " }, "始终允许"],
        [{ name: "Run it in the sandbox" }, "Run it in the sandbox"],
        [{ kind: "allow_always" }, "始终允许"],
        [{ kind: "reject_always" }, "始终拒绝"],
        [{ kind: "something" }, "选择此项"],
    ])("%j reads %s", (option, label) => expect(permissionOptionLabel(option).text).toBe(label));
});

describe("activity summary", () => {
    it("shows three labels, the active one in the third place, and the count when some are left out", () => {
        const tools = [tool("a", "generate_music"), tool("b", "generate_image"), tool("c", "save_graphic"), tool("d", "patch_graphic", "in_progress")];
        expect(activityLabel(tools)).toMatchObject({ shown: ["生成音乐", "生成图片", "调整动画"], leftOut: 4 });
        expect(activityLabel(tools.slice(0, 3))).toMatchObject({ shown: ["生成音乐", "生成图片", "保存动画"], leftOut: undefined });
    });

    it.each([
        [["completed", "completed"], "completed", { calls: 2, words: [] }],
        [["completed", "failed"], "failed", { calls: 2, failed: 1, words: [] }],
        [["failed", "in_progress"], "in_progress", { calls: 2, failed: 1, words: ["进行中"] }],
        [["ended", "cancelled"], "cancelled", { calls: 2, unfinished: 2, words: [] }],
        [["interrupted", "cancelled"], "interrupted", { calls: 2, unfinished: 2, words: [] }],
        [["pending"], "pending", { words: ["等待中"] }],
    ] as const)("statuses %j give %s", (statuses, status, counts) => {
        const tools = statuses.map((each, index) => tool(String(index), "generate_music", each));
        expect(activityStatus(tools)).toBe(status);
        expect(activityCounts(tools, activityStatus(tools))).toEqual(counts);
    });

    it("names the raw tool, title and command only where they say more than the label", () => {
        const part: ToolPart = { ...tool("a", "shell"), title: "`ls -la`", command: "ls -la", detail: "total 0" };
        expect(toolDetailsText(part, "运行命令")).toBe("原始工具：shell\n\n原始标题：`ls -la`\n\ntotal 0");
    });
});

describe("tool parts from events", () => {
    it("reads content items, keeps old members and cuts the detail", () => {
        expect(contentText([{ type: "text", text: "a" }, { type: "diff", path: "x.json" }, { type: "resource", resource: { uri: "u" } }, 3, "b"])).toBe(
            "a\n修改 x.json\nu\nb",
        );
        expect(contentText("x".repeat(900))).toBe(`${"x".repeat(800)}…`);
        expect(commandOf({ cmd: ["ls", "a b"] })).toBe('"ls" "a b"');
        const first = nextToolPart({ projectId: "p", stage: "tool", toolCallId: "t", message: "运行命令 · shell", rawInput: { command: "ls" } }, undefined);
        expect(first).toMatchObject({ title: "运行命令", command: "ls", status: "in_progress", detail: "" });
        const next = nextToolPart({ projectId: "p", stage: "tool", toolCallId: "t", toolStatus: "completed", content: "done" }, first);
        expect(next).toMatchObject({ title: "运行命令", command: "ls", status: "completed", detail: "done" });
        expect(finishParts([first], "interrupted")).toMatchObject([{ status: "cancelled" }]);
        expect(finishParts([first], "failed")).toMatchObject([{ status: "interrupted" }]);
        expect(finishParts([first], undefined)).toMatchObject([{ status: "ended" }]);
    });

    it("status lines from stages and plans; thought keeps the reasoning", () => {
        let buffers = applyTurnEvent(freshBuffers(), { projectId: "p", stage: "reconnecting" });
        expect(buffers.statusLine).toBe("正在继续");
        buffers = applyTurnEvent(buffers, {
            projectId: "p",
            stage: "plan",
            plan: [
                { content: "a", status: "done" },
                { content: "剪开场", status: "in_progress" },
            ],
        });
        expect(buffers.statusLine).toBe("剪开场");
        buffers = applyTurnEvent(buffers, { projectId: "p", stage: "thought", delta: "想" });
        buffers = applyTurnEvent(buffers, { projectId: "p", stage: "thought", delta: "一想" });
        expect(buffers).toMatchObject({ reasoning: "想一想", statusLine: "正在处理请求" });
    });
});

describe("model errors", () => {
    const body = (message: string, status = 400) => JSON.stringify({ type: "error", status, error: { message } });
    it.each([
        [`Warning: Model metadata for gpt-x not found\n\n${body("bad model")}`, "bad model"],
        [
            body("The 'gpt-x' model is not supported when using Codex with a ChatGPT account."),
            "The 'gpt-x' model is not supported when using Codex with a ChatGPT account.",
        ],
        [body("bad model"), undefined],
        [`Warning: Model metadata for gpt-x\n${body("bad", 399)}`, undefined],
        ["plain words", undefined],
    ])("%s", (text, error) => expect(modelErrorOf(text)).toBe(error));
});

describe("reply blocks and markdown", () => {
    it("groups parts and appends a summary that says more", () => {
        const blocks = replyBlocks(
            {
                role: "assistant",
                text: "Done.",
                parts: [{ kind: "text", text: "A" }, { kind: "text", text: "" }, tool("t", "x", "in_progress"), { kind: "text", text: "B" }],
            },
            false,
        );
        expect(blocks).toMatchObject([
            { kind: "text", text: "A" },
            { kind: "activity", tools: [{ status: "ended" }] },
            { kind: "text", text: "B" },
            { kind: "text", text: "Done." },
        ]);
        expect(replyBlocks({ role: "assistant", text: "B", parts: [{ kind: "text", text: "B" }] }, false)).toHaveLength(1);
    });
});

describe("activity label texts", () => {
    it("every label the summaries show has an English row", async () => {
        const { toolLabels, toolKindLabels, workflowLabels } = await import("../../src/agent/activity-labels");
        const { messageTable } = await import("../../src/language/message-table");
        const keys = new Set(messageTable.map(([key]) => key));
        const labels = new Set([...Object.values(toolLabels), ...Object.values(toolKindLabels), ...Object.values(workflowLabels)]);
        expect([...labels].filter((label) => !keys.has(label))).toEqual([]);
    });
});
