import type { Page } from "@playwright/test";
import type { FakeShell } from "../support/fake-shell";
import { expect, test } from "../support/fixtures";

type Option = { id: string; name: string; category: string; type: string; currentValue: string | boolean; options?: unknown[] };

const choice = (value: string, name = value, description?: string) => ({ value, name, ...(description ? { description } : {}) });

const builtinOptions = (model = "claude-sonnet-4-5-20250929"): Option[] => [
    {
        id: "model",
        name: "Model",
        category: "model",
        type: "select",
        currentValue: model,
        options: [choice("claude-sonnet-4-5-20250929"), choice("claude-opus-4-1", "claude-opus-4-1 (thinking)"), choice("gpt-5.1", "5.1")],
    },
    {
        id: "effort",
        name: "Reasoning",
        category: "thought_level",
        type: "select",
        currentValue: "medium",
        options: [choice("low"), choice("medium"), choice("high")],
    },
];

const codexOptions = (): Option[] => [
    {
        id: "model",
        name: "Model",
        category: "model",
        type: "select",
        currentValue: "gpt-5-codex",
        options: [{ group: "Recommended", options: [choice("gpt-5-codex"), choice("gpt-5.1", "5.1")] }],
    },
    { id: "fast-mode", name: "Fast mode", category: "other", type: "boolean", currentValue: true },
    {
        id: "mode",
        name: "Approval",
        category: "mode",
        type: "select",
        currentValue: "agent-full-access",
        options: [choice("read-only", "Read only"), choice("agent", "Agent"), choice("agent-full-access", "Agent (full access)")],
    },
];

interface Backend {
    account: Record<string, unknown>;
    hosted: Record<string, unknown>;
    available: Record<string, boolean>;
    options: Record<string, Option[]>;
    /** Holds `setAgentConfigOption` until released, when set. */
    held?: Promise<void>;
}

const signedIn = (balance = 120) => ({ url: "https://cloud.vantrel.test", connected: true, balance });
const signedOut = { url: "https://cloud.vantrel.test", connected: false };
const hostedModels = {
    enabled: true,
    priceVersion: "p1",
    catalogVersion: "c1",
    models: [
        { id: "claude-sonnet-4-5-20250929", available: true },
        { id: "claude-opus-4-1", available: true },
        { id: "gpt-5.1", available: false },
    ],
};

/** The agent operations of the fake backend over `backend`, which a test changes as it goes. */
function scriptAgents(shell: FakeShell, backend: Backend): Backend {
    shell.projects = [{ id: "p1", name: "Trip", revision: 3, assets: [] }];
    shell.handle("agents", () => ["viz", "codex", "claude", "kimi"].map((id) => ({ id, available: backend.available[id] ?? false, detail: "" })));
    shell.handle("cloudAccount", () => backend.account);
    shell.handle("cloudAgentModels", () => backend.hosted);
    shell.handle("agentConfigOptions", ({ agentId }) => backend.options[String(agentId)] ?? null);
    shell.handle("setAgentConfigOption", async ({ agentId, configId, value }) => {
        await backend.held;
        const options = backend.options[String(agentId)] ?? [];
        backend.options[String(agentId)] = options.map((option) => (option.id === configId ? { ...option, currentValue: value as string } : option));
        return backend.options[String(agentId)];
    });
    shell.handle("copy", () => null);
    shell.handle("openUrl", () => null);
    return backend;
}

async function openPicker(page: Page, locale: "en" | "zh", agent?: string) {
    await page.addInitScript(
        ({ locale, agent }) => {
            localStorage.setItem("vantrel.locale", locale);
            if (agent) localStorage.setItem("vantrel.agent", agent);
            const seen: Record<string, unknown[]> = {};
            (window as unknown as { __pageEvents: typeof seen }).__pageEvents = seen;
            for (const name of ["vantrel-start-login", "vantrel-cloud-changed"])
                window.addEventListener(name, (event) => (seen[name] ??= []).push((event as CustomEvent).detail ?? null));
        },
        { locale, agent },
    );
    await page.goto("/__fixtures__/agent-picker.html");
}

const pageEvents = (page: Page, name: string) =>
    page.evaluate((name) => (window as unknown as { __pageEvents: Record<string, unknown[]> }).__pageEvents[name] ?? [], name);
const announceCloudChange = (page: Page, detail?: unknown) =>
    page.evaluate((detail) => window.dispatchEvent(new CustomEvent("vantrel-cloud-changed", { detail })), detail);
const configCalls = (shell: FakeShell, agent: string) => shell.callsOf("agentConfigOptions").filter((args) => args.agentId === agent);

const pill = (page: Page) => page.getByRole("button", { name: "Agent 与模型" });
const picker = (page: Page) => page.getByRole("menu", { name: "Agent 与模型" });

test.describe("agent picker", () => {
    test("a stored goose picks the built-in agent; signed out it asks for a login and opens again once signed in", async ({ page, shell }) => {
        const backend = scriptAgents(shell, { account: signedOut, hosted: hostedModels, available: { viz: true }, options: { viz: builtinOptions() } });
        await openPicker(page, "zh", "goose");
        await expect(page.locator(".agent-readiness")).toHaveText("登录 Vantrel 账户后即可使用");
        await pill(page).click();
        await expect(picker(page).getByRole("menuitemradio", { name: "Vantrel" })).toHaveAttribute("aria-checked", "true");
        await expect(picker(page).getByRole("menuitemradio", { name: /Codex/ })).toContainText("尚未就绪");
        await expect(picker(page)).toContainText("请先登录");
        // Opening the built-in agent's picker has the account read again.
        expect((await pageEvents(page, "vantrel-cloud-changed")).length).toBeGreaterThanOrEqual(1);
        expect(configCalls(shell, "viz")).toHaveLength(0);
        // The skill picker is switched off: not shown, its list never read.
        await expect(page.getByRole("button", { name: "选择 Skill" })).toHaveCount(0);
        expect(shell.callsOf("tool")).toHaveLength(0);

        await picker(page).getByRole("menuitem", { name: "登录 Vantrel" }).click();
        expect(await pageEvents(page, "vantrel-start-login")).toEqual([{ source: "agent-picker" }]);
        await expect(picker(page)).toBeHidden();

        // The account dialog reports the login it finished.
        backend.account = signedIn();
        await announceCloudChange(page, { source: "agent-picker" });
        await expect(picker(page)).toBeVisible();
        await expect(picker(page).getByRole("menuitemradio", { name: "Sonnet 4.5" })).toHaveAttribute("aria-checked", "true");
        await page.keyboard.press("Escape");
        await expect(picker(page)).toBeHidden();
        // Once only: a later account change leaves the picker closed.
        const reads = shell.callsOf("cloudAccount").length;
        await announceCloudChange(page);
        await expect.poll(() => shell.callsOf("cloudAccount").length).toBeGreaterThan(reads);
        await expect(picker(page)).toBeHidden();
    });

    test("signed in without credits the built-in agent is not ready; an unavailable model is listed but not choosable", async ({ page, shell }) => {
        scriptAgents(shell, { account: signedIn(0), hosted: hostedModels, available: { viz: true }, options: { viz: builtinOptions() } });
        await openPicker(page, "zh");
        await expect(page.locator(".agent-readiness")).toHaveText("积分不足，请补充额度");
        await expect(page.locator(".agent-readiness")).toHaveAttribute("data-ready", "false");
        await expect(pill(page)).toContainText("Sonnet 4.5");
        await expect(pill(page)).toHaveAttribute("data-hint", "Vantrel · claude-sonnet-4-5-20250929 · medium");
        await pill(page).click();
        const waiting = picker(page).getByRole("menuitemradio", { name: /GPT-5\.1/ });
        await expect(waiting).toContainText("待启用");
        await expect(waiting).toBeDisabled();
        await expect(picker(page).getByRole("menuitemradio", { name: "Opus 4.1" })).toBeEnabled();
    });

    test("choosing an option sets it, keeps the picker open and the pill names the new model", async ({ page, shell }) => {
        let release = () => undefined as void;
        const backend = scriptAgents(shell, {
            account: signedIn(),
            hosted: hostedModels,
            available: { viz: true },
            options: { viz: builtinOptions() },
            held: new Promise<void>((resolve) => (release = resolve)),
        });
        await openPicker(page, "zh");
        await expect(page.locator(".agent-readiness")).toHaveAttribute("data-ready", "true");
        await pill(page).click();
        await picker(page).getByRole("menuitemradio", { name: "Opus 4.1" }).click();
        await expect
            .poll(() => shell.callsOf("setAgentConfigOption"))
            .toEqual([{ id: "p1", agentId: "viz", configId: "model", value: "claude-opus-4-1", uiLocale: "zh" }]);
        // While the change is on its way the controls wait.
        await expect(pill(page)).toBeDisabled();
        await expect(picker(page).getByRole("menuitemradio", { name: "Sonnet 4.5" })).toBeDisabled();
        release();
        await expect(pill(page)).toBeEnabled();
        await expect(pill(page)).toContainText("Opus 4.1");
        await expect(picker(page).getByRole("menuitemradio", { name: "Opus 4.1" })).toHaveAttribute("aria-checked", "true");

        await picker(page)
            .getByRole("menuitem", { name: /推理强度/ })
            .click();
        await picker(page).getByRole("menuitemradio", { name: "high" }).click();
        await expect(pill(page)).toContainText("high");
        expect(backend.options.viz?.find((option) => option.id === "effort")?.currentValue).toBe("high");

        shell.handle("setAgentConfigOption", () => {
            throw "此模型不支持该设置";
        });
        await picker(page).getByRole("menuitemradio", { name: "low" }).click();
        await expect(picker(page).getByRole("alert")).toHaveText("无法读取或更新 Agent 配置：此模型不支持该设置");
        await expect(pill(page)).toContainText("high");
    });

    test("signing in empties the options and reads the built-in agent's again", async ({ page, shell }) => {
        const backend = scriptAgents(shell, { account: signedIn(), hosted: hostedModels, available: { viz: true }, options: { viz: builtinOptions() } });
        await openPicker(page, "zh");
        await expect(pill(page)).toContainText("Sonnet 4.5");
        expect(configCalls(shell, "viz")).toHaveLength(1);

        backend.account = signedOut;
        await announceCloudChange(page);
        await expect(pill(page)).toContainText("Vantrel");
        backend.account = signedIn();
        backend.options.viz = builtinOptions("claude-opus-4-1");
        await announceCloudChange(page);
        await expect(pill(page)).toContainText("Opus 4.1");
        expect(configCalls(shell, "viz")).toHaveLength(2);
    });

    test("codex shows its fast mode, its reasoning row and its full-access mode, whose menu sets the mode", async ({ page, shell }) => {
        const backend = scriptAgents(shell, {
            account: signedOut,
            hosted: hostedModels,
            available: { viz: true, codex: true, claude: true },
            options: { codex: codexOptions(), claude: [] },
        });
        await openPicker(page, "zh", "codex");
        const mode = page.getByRole("button", { name: "执行模式：完全访问" });
        await expect(mode).toHaveAttribute("data-full-access", "true");
        await expect(mode).toHaveAccessibleDescription("不限制访问网络和本机文件，执行操作时无需确认。");
        // The outside agents' options are read once each after the catalogue, the unavailable ones never.
        await expect.poll(() => configCalls(shell, "claude").length).toBe(1);
        expect(configCalls(shell, "codex")).toHaveLength(1);
        expect(configCalls(shell, "kimi")).toHaveLength(0);

        await pill(page).click();
        await expect(picker(page).getByRole("menuitem", { name: /速度/ })).toContainText("快速");
        await expect(picker(page)).toContainText("选择模型后显示");
        await picker(page).getByRole("menuitemradio", { name: "GPT-5.1" }).click();
        await expect(pill(page)).toContainText("GPT-5.1");
        await page.keyboard.press("Escape");

        await mode.click();
        const menu = page.getByRole("menu", { name: "执行模式：完全访问" });
        await expect(menu).toContainText("执行模式 · Codex");
        await expect(menu.getByRole("menuitemradio", { name: /完全访问/ })).toHaveAttribute("data-full-access", "true");
        await expect(menu.getByRole("menuitemradio", { name: /自动审核/ })).toHaveAttribute("data-full-access", "false");
        await menu.getByRole("menuitemradio", { name: /自动审核/ }).click();
        await expect(page.getByRole("button", { name: "执行模式：自动审核" })).toHaveAttribute("data-full-access", "false");
        expect(shell.callsOf("setAgentConfigOption").at(-1)).toMatchObject({ agentId: "codex", configId: "mode", value: "agent" });
        expect(backend.options.codex?.find((option) => option.id === "mode")?.currentValue).toBe("agent");
    });

    test("the guide copies the install instruction for the chosen agent with the skill document", async ({ page, shell }) => {
        scriptAgents(shell, { account: signedOut, hosted: hostedModels, available: { viz: true }, options: {} });
        await openPicker(page, "zh");
        await pill(page).click();
        await picker(page).getByRole("menuitem", { name: "接入更多 Agent" }).click();
        const guide = page.getByRole("dialog", { name: "接入更多 Agent" });
        await expect(guide.getByRole("radio", { name: "WorkBuddy" })).toHaveAttribute("aria-checked", "true");
        await guide.getByRole("radio", { name: "OpenCode" }).click();
        await guide.getByRole("button", { name: "复制 Skill 与安装指令" }).click();
        await expect(guide.getByRole("button", { name: "已复制" })).toBeVisible();
        const copied = String(shell.callsOf("copy")[0]?.text);
        expect(copied.startsWith("请帮我为 OpenCode 接入 Vantrel CLI。")).toBe(true);
        expect(copied).toContain("Linux 运行时是已安装的 vantrel 程序");
        expect(copied).toContain("\n\n---\nname: vantrel-cli\n");
        expect(copied).toContain("vantrel install --bin-dir <directory-on-PATH>");

        await guide.getByRole("radio", { name: "豆包" }).click();
        await expect(guide.getByRole("button", { name: "复制 Skill 与安装指令" })).toBeVisible();
        shell.handle("copy", () => {
            throw "Clipboard unavailable";
        });
        await guide.getByRole("button", { name: "复制 Skill 与安装指令" }).click();
        await expect(guide.getByRole("alert")).toHaveText("复制失败，请重试");
        expect(String(shell.callsOf("copy")[1]?.text).startsWith("请帮我为 豆包 接入")).toBe(true);

        await guide.getByRole("button", { name: "完整接入指南" }).click();
        await expect.poll(() => shell.callsOf("openUrl")).toEqual([{ url: "https://vantrel.test/zh/cli", uiLocale: "zh" }]);
    });

    test("the agent catalogue failing leaves every agent not ready, and detecting again reads it anew", async ({ page, shell }) => {
        scriptAgents(shell, { account: signedIn(), hosted: hostedModels, available: { viz: true, claude: true }, options: {} });
        shell.handle("agents", () => {
            throw "无法检测本地 Agent";
        });
        await openPicker(page, "zh", "claude");
        await pill(page).click();
        for (const name of ["Vantrel", "Codex", "Claude Code", "Kimi"])
            await expect(picker(page).getByRole("menuitemradio", { name: new RegExp(name) })).toContainText("尚未就绪");
        await expect(page.locator(".agent-readiness")).toHaveAttribute("data-ready", "false");

        scriptAgents(shell, { account: signedIn(), hosted: hostedModels, available: { viz: true, claude: true }, options: {} });
        const cloudChanges = (await pageEvents(page, "vantrel-cloud-changed")).length;
        await picker(page).getByRole("button", { name: "重新检测本地 Agent" }).click();
        await expect(picker(page).getByRole("menuitemradio", { name: /Claude Code/ })).not.toContainText("尚未就绪");
        await expect(page.locator(".agent-readiness")).toHaveAttribute("data-ready", "true");
        expect((await pageEvents(page, "vantrel-cloud-changed")).length).toBe(cloudChanges + 1);
    });
});

for (const locale of ["en", "zh"] as const) {
    const shown = (zh: string, en: string) => (locale === "zh" ? zh : en);
    test(`shows the picker's screens in ${locale}`, async ({ page, shell, snap }) => {
        const backend = scriptAgents(shell, {
            account: signedOut,
            hosted: hostedModels,
            available: { viz: true, codex: true, claude: true },
            options: { viz: builtinOptions(), codex: codexOptions(), claude: [] },
        });
        await openPicker(page, locale);
        const pillButton = page.getByRole("button", { name: shown("Agent 与模型", "Agents and models") });
        const menu = page.getByRole("menu", { name: shown("Agent 与模型", "Agents and models") });
        await pillButton.click();
        await expect(menu).toContainText(shown("请先登录", "Sign in first"));
        await snap(`agent-picker-builtin-signed-out-${locale}`);

        backend.account = signedIn();
        await announceCloudChange(page);
        await expect(menu.getByRole("menuitemradio", { name: "Sonnet 4.5" })).toBeVisible();
        await menu.getByRole("menuitem", { name: new RegExp(shown("推理强度", "Reasoning effort")) }).click();
        await snap(`agent-picker-builtin-signed-in-${locale}`);

        await menu.getByRole("menuitemradio", { name: "Codex" }).click();
        await expect(menu.getByRole("menuitem", { name: new RegExp(shown("速度", "Speed")) })).toBeVisible();
        await menu.getByRole("menuitem", { name: new RegExp(shown("速度", "Speed")) }).click();
        await snap(`agent-picker-codex-${locale}`);
        await page.keyboard.press("Escape");

        await page.getByRole("button", { name: shown("执行模式：完全访问", "Execution mode: Full access") }).click();
        await expect(page.getByRole("menu", { name: shown("执行模式：完全访问", "Execution mode: Full access") })).toBeVisible();
        await snap(`agent-picker-execution-mode-${locale}`);
        await page.keyboard.press("Escape");

        await pillButton.click();
        await menu.getByRole("menuitem", { name: shown("接入更多 Agent", "Connect more agents") }).click();
        const guide = page.getByRole("dialog", { name: shown("接入更多 Agent", "Connect more agents") });
        await expect(guide).toBeVisible();
        await snap(`agent-picker-guide-${locale}`);
        await guide.getByText(shown("查看 Skill 与安装指令", "View skill and install instructions")).click();
        await snap(`agent-picker-guide-text-${locale}`);
    });
}
