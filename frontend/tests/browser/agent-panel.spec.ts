import type { Page } from "@playwright/test";
import type { FakeShell } from "../support/fake-shell";
import { expect, test } from "../support/fixtures";
import { pauseClockAt } from "../support/paused-clock";

const project = (id = "p1", revision = 3) => ({ id, name: id === "p1" ? "Trip" : "Second", revision, assets: [] });

interface Turn {
    args: Record<string, unknown>;
    resolve: (value: unknown) => void;
    reject: (text: string) => void;
}

/** The agent operations of the fake backend; every `proposeWithAgent` waits until the test settles it. */
function scriptPanel(shell: FakeShell, projects = [project()]) {
    const turns: Turn[] = [];
    shell.projects = projects;
    shell.handle("agents", () => ["viz", "codex", "claude", "kimi"].map((id) => ({ id, available: id === "codex", detail: "" })));
    shell.handle("cloudAccount", () => ({ connected: false }));
    shell.handle("cloudAgentModels", () => ({ enabled: true, models: [] }));
    shell.handle("agentConfigOptions", () => []);
    shell.handle("agentStatus", () => ({ running: false }));
    for (const name of ["cancelAgent", "respondPermission", "copy", "openUrl"]) shell.handle(name, () => null);
    shell.handle("proposeWithAgent", (args) => new Promise((resolve, reject) => turns.push({ args, resolve, reject: (text) => reject(text) })));
    return turns;
}

async function openPanel(page: Page, locale: "en" | "zh", storage: Record<string, string> = {}) {
    await page.addInitScript(
        ({ locale, storage }) => {
            if (sessionStorage.getItem("seeded")) return;
            sessionStorage.setItem("seeded", "1");
            localStorage.setItem("vantrel.locale", locale);
            localStorage.setItem("vantrel.agent", "codex");
            for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
        },
        { locale, storage },
    );
    await pauseClockAt(page, new Date("2026-01-05T10:00:01Z"));
    await page.goto("/__fixtures__/frame.html");
    await expect(composer(page)).toBeVisible();
}

const composer = (page: Page) => page.getByRole("textbox", { name: /创作要求|Creative brief/ });
const panel = (page: Page) => page.locator(".agent-panel");

async function send(page: Page, turns: Turn[], text: string): Promise<Turn> {
    const before = turns.length;
    await composer(page).fill(text);
    await composer(page).press("Enter");
    await expect.poll(() => turns.length).toBe(before + 1);
    return turns[before]!;
}

const event = (turn: Turn, sequence: number, fields: Record<string, unknown>) => ({
    projectId: "p1",
    requestId: turn.args.requestId,
    sequence,
    ...fields,
});

test.describe("agent panel", () => {
    test("accepts events only for the active request with a rising sequence; a preview that does not continue the reply replaces it", async ({
        page,
        shell,
    }) => {
        const turns = scriptPanel(shell);
        await openPanel(page, "zh");
        const turn = await send(page, turns, "剪掉空白");
        expect(turn.args).toMatchObject({ id: "p1", prompt: "剪掉空白", agent: "codex", history: [] });
        const live = panel(page).locator(".running-turn .reply-text");
        await shell.emit("agent-event", event(turn, 2, { stage: "reply", delta: "Hello" }));
        await expect(live).toHaveText("Hello");
        // The same sequence again, a lower one, another request, another project: nothing changes.
        await shell.emit("agent-event", event(turn, 2, { stage: "reply", delta: " twice" }));
        await shell.emit("agent-event", event(turn, 1, { stage: "reply", delta: " late" }));
        await shell.emit("agent-event", { ...event(turn, 9, { stage: "reply", delta: " other" }), requestId: "someone-else" });
        await shell.emit("agent-event", { ...event(turn, 9, { stage: "reply", delta: " elsewhere" }), projectId: "p2" });
        await shell.emit("agent-event", event(turn, 3, { stage: "reply", preview: "Hello world" }));
        await expect(live).toHaveText("Hello world");
        // A preview that does not start with the held reply adds nothing, and later previews continue from it.
        await shell.emit("agent-event", event(turn, 4, { stage: "reply", preview: "Rewritten" }));
        await shell.emit("agent-event", event(turn, 5, { stage: "reply", preview: "Rewritten!" }));
        await expect(live).toHaveText("Hello world!");
        turn.resolve({ summary: "Hello world!" });
        await expect(panel(page).locator(".reply .reply-text")).toHaveText("Hello world!");
        await expect(panel(page).locator(".running-turn")).toHaveCount(0);
        // An event of the finished turn changes nothing either.
        await shell.emit("agent-event", event(turn, 6, { stage: "reply", delta: " after" }));
        await expect(panel(page).locator(".reply-text")).toHaveText(["Hello world!"]);
    });

    test("a stopped turn whose call then fails with another text ends interrupted once a cancelled event came", async ({ page, shell }) => {
        const turns = scriptPanel(shell);
        await openPanel(page, "zh");
        const turn = await send(page, turns, "做个开场");
        await shell.emit("agent-event", event(turn, 1, { stage: "reply", delta: "正在剪" }));
        const stop = page.getByRole("button", { name: "停止生成" });
        await stop.click();
        await expect(page.getByRole("button", { name: "正在停止" })).toBeDisabled();
        expect(shell.callsOf("cancelAgent")).toEqual([{ id: "p1", uiLocale: "zh" }]);
        await shell.emit("agent-event", event(turn, 2, { stage: "cancelled" }));
        turn.reject("connection reset by peer");
        await expect(panel(page).locator(".reply__outcome")).toHaveText("已停止，保留本轮内容");
        await expect(panel(page).locator(".error-banner")).toContainText("已停止。已经执行的修改仍保留在项目中。");
        await expect(panel(page).locator(".reply__failure")).toHaveCount(0);
        expect(shell.callsOf("cancelAgent")).toHaveLength(1);
    });

    test("a failed turn keeps its failure, and the banner sends the same turn again or puts the message back", async ({ page, shell, snap }) => {
        const turns = scriptPanel(shell);
        await openPanel(page, "zh");
        const turn = await send(page, turns, "配个音乐");
        turn.reject("此项目已有 Agent 正在运行");
        await expect(panel(page).locator(".reply__failure")).toContainText("此项目已有 Agent 正在运行");
        await expect(panel(page).getByRole("button", { name: "重新发送" })).toBeEnabled();
        await snap("agent-panel-failed-zh");
        await panel(page).getByRole("button", { name: "重新发送" }).click();
        await expect.poll(() => turns.length).toBe(2);
        expect(turns[1]!.args.prompt).toBe("配个音乐");
        expect(turns[1]!.args.requestId).not.toBe(turn.args.requestId);
        await expect(panel(page).locator(".user-message")).toHaveCount(1);
        turns[1]!.reject("模型返回格式无效，请重试");
        await panel(page).getByRole("button", { name: "编辑消息" }).click();
        await expect(composer(page)).toHaveValue("配个音乐");
        await expect(panel(page).locator(".error-banner")).toHaveCount(0);
    });

    test("a permission's options show the page's words and answer with their id, or null for 取消", async ({ page, shell, snap }) => {
        const turns = scriptPanel(shell);
        await openPanel(page, "zh");
        const turn = await send(page, turns, "删掉第二段");
        const permission = (token: string) => ({
            token,
            toolCall: { title: "rm -rf media/tmp", kind: "execute", rawInput: { command: "rm -rf media/tmp" } },
            options: [
                { optionId: "once", name: "Allow once", kind: "allow_once" },
                { optionId: "always", name: "Always allow", kind: "allow_always" },
                { optionId: "no", name: "deny", kind: "reject_once" },
                { optionId: "kind-only", kind: "reject_always" },
            ],
        });
        await shell.emit("agent-event", event(turn, 1, { stage: "thought", permission: permission("t1") }));
        const request = panel(page).locator(".permission-request");
        await expect(request.getByRole("button")).toHaveText(["查看操作详情", "允许本次", "始终允许", "拒绝", "始终拒绝", "取消"]);
        await expect(panel(page).locator(".running-turn__line")).toHaveText("等待你确认");
        await snap("agent-panel-permission-zh");
        await request.getByRole("button", { name: "始终允许" }).click();
        await expect(request).toHaveCount(0);
        // As the agent sent it: no tool call, and an option numbered instead of named by text, which cannot be chosen.
        const numbered = { token: "t2", toolCall: null, options: [{ optionId: 7, name: "Allow once" }, ...permission("t2").options.slice(2)] };
        await shell.emit("agent-event", event(turn, 2, { stage: "thought", permission: numbered }));
        await expect(request.getByRole("button")).toHaveText(["查看操作详情", "允许本次", "拒绝", "始终拒绝", "取消"]);
        await expect(request.getByRole("button", { name: "允许本次" })).toBeDisabled();
        await request.getByRole("button", { name: "取消" }).click();
        await expect(request).toHaveCount(0);
        expect(shell.callsOf("respondPermission")).toEqual([
            { token: "t1", optionId: "always", uiLocale: "zh" },
            { token: "t2", optionId: null, uiLocale: "zh" },
        ]);
    });

    test("a proposal pauses the queue until it is applied; applying edits at its revision", async ({ page, shell }) => {
        const turns = scriptPanel(shell);
        shell.handle("edit", (args) => ({ ...project("p1", 4), lastAction: String(args.reason) }));
        await openPanel(page, "zh");
        const turn = await send(page, turns, "剪一分钟");
        await composer(page).fill("再加字幕");
        await composer(page).press("Enter");
        await expect(panel(page).locator(".message-queue__text")).toHaveText(["再加字幕"]);
        turn.resolve({ summary: "剪好了", revision: 3, segments: [{ id: "s1", label: "开场", start: 0, end: 12.25 }] });
        const card = panel(page).locator(".proposal-card");
        await expect(card).toContainText("1 个片段 · 约 12 秒");
        await expect(panel(page).locator(".message-queue__count")).toHaveText("1 条待发送 · 已暂停");
        const resume = panel(page).getByRole("button", { name: "继续发送" });
        await expect(resume).toBeDisabled();
        await expect(resume).toHaveAccessibleDescription("先应用或关闭剪辑建议");
        await card.getByRole("button", { name: "应用到剪辑" }).click();
        await expect(card).toHaveCount(0);
        expect(shell.callsOf("edit")[0]).toMatchObject({ id: "p1", revision: 3, segments: [{ id: "s1", start: 0, end: 12.25 }] });
        expect(turns).toHaveLength(1);
        await resume.click();
        await expect.poll(() => turns.length).toBe(2);
        expect(turns[1]!.args.prompt).toBe("再加字幕");
    });

    test("a proposal made for an older revision cannot be applied", async ({ page, shell }) => {
        const turns = scriptPanel(shell);
        await openPanel(page, "zh");
        const turn = await send(page, turns, "剪一分钟");
        turn.resolve({ summary: "剪好了", revision: 2, segments: [{ id: "s1", start: 0, end: 3 }] });
        await expect(panel(page).locator(".proposal-card__apply")).toHaveText("项目已更新，请重新生成");
        await expect(panel(page).locator(".proposal-card__apply")).toBeDisabled();
    });

    test("a queue left in storage comes back paused after a reload and sends nothing until resumed", async ({ page, shell }) => {
        const turns = scriptPanel(shell);
        await openPanel(page, "zh", { "vantrel.queue.p1": JSON.stringify(["第一条", { text: "第二条", context: {} }]) });
        await expect(panel(page).locator(".message-queue__count")).toHaveText("2 条待发送 · 已暂停");
        await page.reload();
        await expect(panel(page).locator(".message-queue__text")).toHaveText(["第一条", "第二条"]);
        await expect(panel(page).locator(".message-queue__count")).toHaveText("2 条待发送 · 已暂停");
        expect(turns).toHaveLength(0);
        await panel(page).getByRole("button", { name: "继续发送" }).click();
        await expect.poll(() => turns.length).toBe(1);
        expect(turns[0]!.args.prompt).toBe("第一条");
        turns[0]!.resolve({ summary: "好" });
        await expect.poll(() => turns.length).toBe(2);
        expect(turns[1]!.args.prompt).toBe("第二条");
        expect(turns[1]!.args.history).toEqual([
            { role: "user", text: "第一条" },
            { role: "assistant", text: "好" },
        ]);
    });

    test("the conversation keeps 40 messages: the 41st drops the oldest; a turn sends the last 10", async ({ page, shell }) => {
        const turns = scriptPanel(shell);
        const stored = Array.from({ length: 39 }, (_, index) => ({ role: index % 2 ? "assistant" : "user", text: `m${index}` }));
        await openPanel(page, "zh", { "vantrel.conversations.v1": JSON.stringify({ p1: stored, other: [{ role: "user", text: "kept" }] }) });
        const turn = await send(page, turns, "第四十条");
        expect((turn.args.history as unknown[]).length).toBe(10);
        turn.resolve({ summary: "第四十一条" });
        await expect(panel(page).locator(".reply").last()).toContainText("第四十一条");
        const saved = await page.evaluate(() => JSON.parse(localStorage.getItem("vantrel.conversations.v1") ?? "{}"));
        expect(saved.p1).toHaveLength(40);
        expect(saved.p1[0].text).toBe("m1");
        expect(saved.p1[39]).toMatchObject({ role: "assistant", text: "第四十一条", id: turn.args.requestId });
        expect(saved.other).toEqual([{ role: "user", text: "kept" }]);
    });

    test("the activity summary shows two labels, the active one and the count; outside HTML stays text and links open through openUrl", async ({
        page,
        shell,
    }) => {
        const turns = scriptPanel(shell);
        const requests: string[] = [];
        page.on("request", (request) => requests.push(request.url()));
        const dialogs: string[] = [];
        page.on("dialog", (dialog) => void dialog.dismiss().then(() => dialogs.push(dialog.message())));
        await openPanel(page, "zh");
        const turn = await send(page, turns, "多做几件事");
        const tool = (sequence: number, id: string, toolName: string, toolStatus: string) =>
            event(turn, sequence, { stage: "tool", toolCallId: id, tool: { toolName }, toolStatus });
        await shell.emit("agent-event", tool(1, "a", "generate_music", "completed"));
        await shell.emit("agent-event", tool(2, "b", "generate_image", "completed"));
        await shell.emit("agent-event", tool(3, "c", "save_graphic", "completed"));
        await shell.emit("agent-event", tool(4, "d", "patch_graphic", "in_progress"));
        await expect(panel(page).locator(".activity-block__label")).toHaveText("生成音乐、生成图片、调整动画 等 4 项操作");
        await expect(panel(page).locator(".running-turn__line")).toHaveText("正在调整动画");
        const before = requests.length;
        await shell.emit(
            "agent-event",
            event(turn, 5, { stage: "reply", delta: "看 <img src=x onerror=alert(1)> 和 <script>alert(2)</script> [说明](https://example.test/doc)" }),
        );
        const text = panel(page).locator(".running-turn .reply-text");
        await expect(text).toContainText("<img src=x onerror=alert(1)>");
        await expect(text).toContainText("<script>alert(2)</script>");
        await expect(text.locator("img, script")).toHaveCount(0);
        await text.getByRole("link", { name: "说明" }).click();
        await expect.poll(() => shell.callsOf("openUrl")).toEqual([{ url: "https://example.test/doc", uiLocale: "zh" }]);
        expect(page.url()).toContain("/__fixtures__/frame.html");
        expect(dialogs).toEqual([]);
        expect(requests.slice(before).filter((url) => !url.includes("/__fixtures__/") && !url.includes("__harness__"))).toEqual([]);
    });

    test("Enter during an input method's composition sends nothing; Shift+Enter breaks the line", async ({ page, shell }) => {
        const turns = scriptPanel(shell);
        await openPanel(page, "zh");
        await composer(page).fill("ni hao");
        await composer(page).dispatchEvent("keydown", { key: "Enter", isComposing: true, keyCode: 229 });
        await composer(page).press("Shift+Enter");
        await expect(composer(page)).toHaveValue("ni hao\n");
        expect(turns).toHaveLength(0);
        await composer(page).press("Enter");
        await expect.poll(() => turns.length).toBe(1);
    });

    test("an answer that arrives after the project changed reaches neither panel", async ({ page, shell }) => {
        const turns = scriptPanel(shell, [project("p1"), project("p2")]);
        await openPanel(page, "zh");
        const turn = await send(page, turns, "剪第一个项目");
        // The open project goes away; the second one opens in its place.
        shell.projects = [project("p2")];
        await expect.poll(() => shell.emit("project-changed", { projectId: "p1" })).toBe(1);
        await expect(page.getByRole("button", { name: "Second" })).toBeVisible();
        await expect(panel(page).locator(".user-message")).toHaveCount(0);
        await shell.emit("agent-event", event(turn, 1, { stage: "reply", delta: "late" }));
        turn.resolve({ summary: "late reply", revision: 3, segments: [{ id: "s1", start: 0, end: 1 }] });
        await expect(composer(page)).toBeEnabled();
        await expect(panel(page).locator(".reply")).toHaveCount(0);
        await expect(panel(page).locator(".proposal-card")).toHaveCount(0);
        const saved = await page.evaluate(() => JSON.parse(localStorage.getItem("vantrel.conversations.v1") ?? "{}"));
        expect(saved.p1).toEqual([{ role: "user", text: "剪第一个项目" }]);
        expect(saved.p2).toBeUndefined();
    });
});

test.describe("agent panel composer", () => {
    test("a draft survives a reload; a draft handed in sets the old one aside with its animation, and it comes back", async ({ page, shell }) => {
        scriptPanel(shell);
        await openPanel(page, "zh");
        await composer(page).fill("我的草稿");
        await page.reload();
        await expect(composer(page)).toHaveValue("我的草稿");
        await page.evaluate(() =>
            (window.__frame!.sendToAgent as (text: string, graphic: unknown, label: string) => void)(
                "改一下这个动画",
                { projectId: "p1", templateId: "lower-third", assetId: "g1", at: 2, duration: 5, contentPatch: {} },
                "片头字幕",
            ),
        );
        await expect(composer(page)).toHaveValue("改一下这个动画");
        await expect(composer(page)).toBeFocused();
        await expect(panel(page).locator(".composer__attachment").first()).toContainText("编辑动画：片头字幕");
        await panel(page).getByRole("button", { name: "恢复原草稿" }).click();
        await expect(composer(page)).toHaveValue("我的草稿");
        await expect(panel(page).locator(".composer__attachment")).toHaveCount(0);
    });

    test("not ready: the built-in agent without an account opens the account dialog; an unavailable agent explains itself", async ({ page, shell }) => {
        const turns = scriptPanel(shell);
        shell.handle("agents", () => ["viz", "codex", "claude", "kimi"].map((id) => ({ id, available: id === "viz", detail: "" })));
        await page.addInitScript(() => {
            const seen: string[] = [];
            (window as unknown as { __opened: string[] }).__opened = seen;
            window.addEventListener("vantrel-open-account", () => seen.push("account"));
        });
        await openPanel(page, "zh", { "vantrel.agent": "viz" });
        await composer(page).fill("剪一下");
        await composer(page).press("Enter");
        await expect.poll(() => page.evaluate(() => (window as unknown as { __opened: string[] }).__opened)).toEqual(["account"]);
        await page.evaluate(() => localStorage.setItem("vantrel.agent", "kimi"));
        await page.reload();
        await composer(page).fill("剪一下");
        await panel(page).getByRole("button", { name: "发送请求" }).click();
        await expect(page.getByRole("dialog", { name: "Kimi" })).toContainText("助手尚未就绪，请选择可用的模型");
        expect(turns).toHaveLength(0);
    });

    test("the copy button copies the reply's text and says so", async ({ page, shell }) => {
        const turns = scriptPanel(shell);
        await openPanel(page, "zh");
        const turn = await send(page, turns, "总结一下");
        await shell.emit("agent-event", event(turn, 1, { stage: "reply", delta: "第一段" }));
        turn.resolve({ summary: "第一段" });
        await panel(page).getByRole("button", { name: "复制回复" }).click();
        await expect(panel(page).getByRole("button", { name: "已复制" })).toBeVisible();
        expect(shell.callsOf("copy")).toEqual([{ text: "第一段", uiLocale: "zh" }]);
    });
});

test.describe("agent panel screens", () => {
    for (const locale of ["en", "zh"] as const) {
        test(`empty, running, permission, proposal, queue and failure in ${locale}`, async ({ page, shell, snap }) => {
            const turns = scriptPanel(shell);
            await openPanel(page, locale);
            await expect(panel(page).locator(".empty-conversation__suggestions button")).toHaveCount(7);
            await snap(`agent-panel-empty-${locale}`);

            const turn = await send(page, turns, locale === "zh" ? "帮我剪掉安静的部分，再配一段背景音乐" : "Cut the quiet parts and add background music");
            const tool = (sequence: number, id: string, toolName: string, toolStatus: string, content?: string) =>
                event(turn, sequence, { stage: "tool", toolCallId: id, tool: { toolName }, toolStatus, content });
            await shell.emit("agent-event", tool(1, "a", "generate_music", "completed", "music.mp3"));
            await shell.emit("agent-event", tool(2, "b", "generate_image", "failed", "quota"));
            await shell.emit("agent-event", tool(3, "c", "save_graphic", "completed"));
            await shell.emit("agent-event", tool(4, "d", "patch_graphic", "in_progress"));
            await shell.emit("agent-event", event(turn, 5, { stage: "reply", delta: "I found **three** quiet parts:\n\n- 0:12–0:15\n- 1:02–1:04" }));
            await panel(page).locator(".activity-block__summary").click();
            await composer(page).fill(locale === "zh" ? "然后把开场留 30 秒" : "Then keep a 30 second opening");
            await composer(page).press("Enter");
            await expect(panel(page).locator(".message-queue__entry")).toHaveCount(1);
            await snap(`agent-panel-running-${locale}`);

            await shell.emit("agent-event", {
                ...event(turn, 6, { stage: "thought" }),
                permission: {
                    token: "t1",
                    toolCall: { title: "rm -rf media/tmp", kind: "execute", rawInput: { command: "rm -rf media/tmp" } },
                    options: [
                        { optionId: "once", name: "Allow once", kind: "allow_once" },
                        { optionId: "always", name: "Always allow", kind: "allow_always" },
                        { optionId: "no", name: "deny", kind: "reject_once" },
                    ],
                },
            });
            await expect(panel(page).locator(".permission-request")).toBeVisible();
            await snap(`agent-panel-permission-${locale}`);

            turn.resolve({
                summary: "",
                revision: 3,
                segments: [
                    { id: "s1", label: locale === "zh" ? "开场" : "Opening", start: 0, end: 12.2 },
                    { id: "s2", label: locale === "zh" ? "主体" : "Main part", start: 15, end: 58.4 },
                ],
            });
            await panel(page).locator(".proposal-card .link-button").click();
            await expect(panel(page).locator(".proposal-card__segments li")).toHaveCount(2);
            await snap(`agent-panel-proposal-${locale}`);

            await panel(page)
                .getByRole("button", { name: locale === "zh" ? "关闭建议" : "Dismiss suggestion" })
                .click();
            await panel(page).locator(".message-queue__head button").click();
            await expect.poll(() => turns.length).toBe(2);
            turns[1]!.reject("此项目已有 Agent 正在运行");
            await expect(panel(page).locator(".error-banner")).toBeVisible();
            await snap(`agent-panel-failed-${locale}`);
        });
    }
});
