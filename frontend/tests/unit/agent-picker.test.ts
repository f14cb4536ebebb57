import { beforeAll, describe, expect, it } from "vitest";
import { setInterfaceLocale } from "../../src/language/language";
import { optionChoices, readAgentId, shownOptions, type AgentConfigOption } from "../../src/model/agent-config";
import { guideCopyText, withSentenceAfterWindowsPlace } from "../../src/features/agent-picker/guide-text";
import { modeOptionOf } from "../../src/features/agent-picker/mode-presets";
import { pillText } from "../../src/features/agent-picker/model-pill-text";
import { shortEffortName, shortModelName } from "../../src/features/agent-picker/model-name";
import { agentReadiness } from "../../src/features/agent-picker/readiness";
import { initialAgentSetup, type AgentSetupState } from "../../src/store/agent-setup-state";
import { cliSkillDocument } from "../../src/features/agent-picker/skill-document";

// The texts are compared as the page writes them.
beforeAll(() => setInterfaceLocale("zh"));

describe("shortModelName", () => {
    it.each([
        ["claude-opus-4-1 (thinking)", "Opus 4.1"],
        ["claude-sonnet-4-5-20250929", "Sonnet 4.5"],
        ["claude-sonnet-4-5", "Sonnet 4.5"],
        ["5.1", "GPT-5.1"],
        ["5.1-codex-max", "5.1-codex-max"],
        ["gpt-5-codex", "gpt-5-codex"],
        ["Claude_Haiku_3.5", "Haiku 3.5"],
        ["kimi-k2-turbo", "k2-turbo"],
        ["moonshot-v1-8k", "v1-8k"],
        ["opus-4-20250514", "Opus 4"],
        ["GPT-4.1 (preview)", "GPT 4.1"],
        ["Default (recommended)", "Default"],
    ])("%s → %s", (name, shown) => {
        expect(shortModelName(name)).toBe(shown);
    });

    it.each([
        ["Thinking high", "high"],
        ["THOUGHT medium", "medium"],
        ["medium", "medium"],
    ])("effort %s → %s", (name, shown) => {
        expect(shortEffortName(name)).toBe(shown);
    });
});

const option = (fields: Partial<AgentConfigOption>): AgentConfigOption => ({ id: "model", ...fields });

describe("optionChoices", () => {
    it.each<[string, unknown[], { value: string; name: string; description: string }[]]>([
        [
            "plain choices keep their order",
            [
                { value: "a", name: "A" },
                { value: "b", name: "B", description: "second" },
            ],
            [
                { value: "a", name: "A", description: "" },
                { value: "b", name: "B", description: "second" },
            ],
        ],
        [
            "a group contributes its own choices in place",
            [
                { value: "a", name: "A" },
                {
                    group: "g",
                    name: "Group",
                    options: [
                        { value: "b", name: "B" },
                        { value: "c", name: "C" },
                    ],
                },
                { value: "d", name: "D" },
            ],
            [
                { value: "a", name: "A", description: "" },
                { value: "b", name: "B", description: "" },
                { value: "c", name: "C", description: "" },
                { value: "d", name: "D", description: "" },
            ],
        ],
        ["a choice without a name is named by its value", [{ value: "x" }], [{ value: "x", name: "x", description: "" }]],
        [
            "a boolean value is on or off",
            [
                { value: true, name: "Fast" },
                { value: false, name: "Normal" },
            ],
            [
                { value: "on", name: "Fast", description: "" },
                { value: "off", name: "Normal", description: "" },
            ],
        ],
        ["elements without a value, and what is not an object, are left out", [{ name: "nothing" }, "text", 3, null], []],
    ])("%s", (_, options, choices) => {
        expect(optionChoices(option({ options }))).toEqual(choices);
    });
});

describe("readAgentId", () => {
    it.each([
        ["goose", "viz"],
        ["api", "viz"],
        ["builtin", "viz"],
        ["viz", "viz"],
        ["codex", "codex"],
        ["claude", "claude"],
        ["kimi", "kimi"],
        ["Codex", "viz"],
        ["", "viz"],
        [null, "viz"],
    ])("%j gives %s", (stored, agent) => {
        expect(readAgentId(stored)).toBe(agent);
    });
});

describe("shownOptions", () => {
    const model = option({ id: "model", category: "model", currentValue: "m", options: [] });
    const effort = option({ id: "effort", category: "thought_level", currentValue: "high", options: [] });
    const fast = option({ id: "fast-mode", category: "other", currentValue: true });
    const mode = option({ id: "mode", category: "mode", type: "select", currentValue: "agent", options: [] });
    it.each<[string, string, AgentConfigOption[], string[]]>([
        ["models and efforts with a text value and a list", "claude", [model, effort, mode], ["model", "effort"]],
        ["codex's fast mode, also with a boolean value", "codex", [model, fast], ["model", "fast-mode"]],
        ["fast mode only for codex", "kimi", [fast], []],
        [
            "a value that is not text, or no list",
            "viz",
            [option({ category: "model", currentValue: 3, options: [] }), option({ category: "model", currentValue: "m" })],
            [],
        ],
    ])("%s", (_, agent, options, ids) => {
        expect(shownOptions(agent, options).map((shown) => shown.id)).toEqual(ids);
    });
});

describe("modeOptionOf", () => {
    const modes = (agent: string, currentValue: unknown, values: string[]) =>
        modeOptionOf(agent, [
            {
                id: "mode",
                category: "mode",
                type: "select",
                currentValue,
                options: values.map((value) => ({ value, name: `own ${value}`, description: `own text` })),
            },
        ]);

    it("names codex's full access by its preset and marks it", () => {
        const mode = modes("codex", "agent-full-access", ["read-only", "agent", "agent-full-access"]);
        expect(mode?.current).toMatchObject({ name: "完全访问", fullAccess: true, translated: true });
        expect(mode?.choices.map((choice) => [choice.name, choice.fullAccess])).toEqual([
            ["请求确认", false],
            ["自动审核", false],
            ["完全访问", true],
        ]);
    });

    it("keeps the agent's own name for a value without a preset", () => {
        expect(modes("claude", "dontAsk", ["default", "dontAsk"])?.current).toMatchObject({
            name: "own dontAsk",
            description: "own text",
            fullAccess: false,
            translated: false,
        });
    });

    it.each<[string, string, unknown, string[]]>([
        ["an agent without presets", "viz", "default", ["default"]],
        ["a value that is not text", "kimi", true, ["default"]],
        ["no choices", "kimi", "default", []],
    ])("has no execution mode for %s", (_, agent, value, values) => {
        expect(modes(agent, value, values)).toBeUndefined();
    });
});

describe("pillText", () => {
    const models = [
        option({
            id: "model",
            category: "model",
            currentValue: "claude-opus-4-1",
            options: [{ value: "claude-opus-4-1", name: "claude-opus-4-1 (thinking)" }],
        }),
        option({ id: "effort", category: "thought_level", currentValue: "high", options: [{ value: "high", name: "Thinking High" }] }),
    ];
    it.each<[string, string, AgentConfigOption[], { model: string; effort: string; tooltip: string }]>([
        [
            "the model by its short name and the effort",
            "claude",
            models,
            { model: "Opus 4.1", effort: "High", tooltip: "Claude Code · claude-opus-4-1 (thinking) · Thinking High" },
        ],
        ["the agent's label without options", "kimi", [], { model: "Kimi", effort: "", tooltip: "Kimi" }],
        ["the built-in agent under the product's name", "viz", [], { model: "Vantrel", effort: "", tooltip: "Vantrel" }],
    ])("%s", (_, agent, options, text) => {
        expect(pillText(agent, options)).toEqual(text);
    });
});

describe("agentReadiness", () => {
    const setup = (fields: Partial<AgentSetupState>): AgentSetupState => ({
        ...initialAgentSetup(),
        selectedAgent: "viz",
        catalogue: [
            { id: "viz", available: true },
            { id: "codex", available: false },
        ],
        ...fields,
    });
    const enabled = { enabled: true, unavailableModels: [] };
    it.each<[string, Partial<AgentSetupState>, boolean, string]>([
        ["a failed read", { cloudError: "网络错误", hostedCatalogue: enabled }, false, "无法连接 Vantrel 服务，请检查账户设置"],
        ["the account not yet read", {}, false, "正在读取账户和模型…"],
        ["signed out", { account: { connected: false, balance: 0 } }, false, "登录 Vantrel 账户后即可使用"],
        [
            "no model service",
            { account: { connected: true, balance: 5 }, hostedCatalogue: { enabled: false, unavailableModels: [] } },
            false,
            "内置 Agent 尚未配置服务端模型",
        ],
        ["no credits", { account: { connected: true, balance: 0 }, hostedCatalogue: enabled }, false, "积分不足，请补充额度"],
        ["ready", { account: { connected: true, balance: 0.5 }, hostedCatalogue: enabled }, true, "按实际消耗扣除积分"],
    ])("built-in agent, %s", (_, fields, ready, text) => {
        expect(agentReadiness(setup(fields))).toEqual({ ready, notReadyText: text, changing: false });
    });

    it.each<[string, Partial<AgentSetupState>, boolean]>([
        ["an available outside agent is ready without an account", { selectedAgent: "claude", catalogue: [{ id: "claude", available: true }] }, true],
        ["an outside agent that is not available", { selectedAgent: "codex" }, false],
        ["an agent missing from the catalogue", { selectedAgent: "kimi" }, false],
        ["before the catalogue was read", { selectedAgent: "claude", catalogue: undefined }, false],
        [
            "the built-in agent that the catalogue does not offer",
            { catalogue: [{ id: "viz", available: false }], account: { connected: true, balance: 9 }, hostedCatalogue: enabled },
            false,
        ],
    ])("%s", (_, fields, ready) => {
        const readiness = agentReadiness(setup(fields));
        expect(readiness.ready).toBe(ready);
        if (fields.selectedAgent) expect(readiness.notReadyText).toBe("");
    });
});

describe("the guide's text", () => {
    it.each([
        ["after the Chinese sentence", "甲。Windows 为安装目录中的 vantrel.exe。找到。", "新句。", "甲。Windows 为安装目录中的 vantrel.exe。新句。找到。"],
        [
            "after the English sentence",
            "A. On Windows it is vantrel.exe in the install folder. Find it.",
            "New.",
            "A. On Windows it is vantrel.exe in the install folder. New. Find it.",
        ],
        ["at the end without a Windows place", "Nothing here.", "New.", "Nothing here. New."],
    ])("places the Linux sentence %s", (_, instruction, sentence, placed) => {
        expect(withSentenceAfterWindowsPlace(instruction, sentence)).toBe(placed);
    });

    it("is the instruction naming the agent with the Linux place, a blank line and the skill document", () => {
        const text = guideCopyText("OpenCode");
        expect(text.startsWith("请帮我为 OpenCode 接入 Vantrel CLI。")).toBe(true);
        expect(text).toContain("vantrel.exe。Linux 运行时是已安装的 vantrel 程序，或 vantrel install 在 ~/.local/bin 写入的启动器。找到实际运行时");
        expect(text.endsWith(`付费生成。\n\n${cliSkillDocument}`)).toBe(true);
    });
});
