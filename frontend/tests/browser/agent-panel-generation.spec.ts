import type { Page } from "@playwright/test";
import type { FakeShell } from "../support/fake-shell";
import { expect, test } from "../support/fixtures";
import { settle } from "../support/frame-page";
import { GenerationBackend, held, project, projectId } from "../support/generation-backend";

interface Turn {
    args: Record<string, unknown>;
    resolve: (value: unknown) => void;
}

/** The agent operations of the fake backend beside the scripted cloud; every turn waits until the test settles it. */
function scriptPanel(shell: FakeShell, projects: unknown[] = [project()]) {
    const turns: Turn[] = [];
    shell.projects = projects;
    shell.handle("agents", () => ["viz", "codex", "claude", "kimi"].map((id) => ({ id, available: id === "codex", detail: "" })));
    shell.handle("cloudAgentModels", () => ({ enabled: true, models: [] }));
    shell.handle("agentConfigOptions", () => []);
    shell.handle("agentStatus", () => ({ running: false }));
    shell.handle("proposeWithAgent", (args) => new Promise((resolve) => turns.push({ args, resolve })));
    return { turns, cloud: new GenerationBackend(shell) };
}

async function openPanel(page: Page, locale: "en" | "zh") {
    await page.addInitScript((chosen) => {
        localStorage.setItem("vantrel.locale", chosen);
        localStorage.setItem("vantrel.agent", "codex");
    }, locale);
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

const imageForm = (prompt: string) => ({ ui: "vantrel.media-generation.v1", projectId, mediaType: "image", prompt, awaitingUser: true });

/** The agent preparing a generation: a completed tool call whose content holds the card's form. */
const prepared = (turn: Turn, sequence: number, toolCallId: string, form: unknown) => ({
    projectId,
    requestId: turn.args.requestId,
    sequence,
    stage: "tool",
    toolCallId,
    tool: { toolName: "mcp__vantrel__prepare_media_generation" },
    toolStatus: "completed",
    content: [{ type: "content", content: { text: JSON.stringify(form) } }],
});

/** A reply of the agent holding one card per form. */
async function replyWithCards(page: Page, shell: FakeShell, turns: Turn[], forms: unknown[]) {
    const turn = await send(page, turns, "Make a poster for the launch");
    let sequence = 0;
    for (const form of forms) await shell.emit("agent-event", prepared(turn, ++sequence, `call-${sequence}`, form));
    turn.resolve({ summary: "The parameters are ready; check them and generate." });
    await expect(panel(page).locator(".running-turn")).toHaveCount(0);
    return turn;
}

test.describe("agent panel with the generation screens", () => {
    for (const locale of ["en", "zh"] as const) {
        test(`a reply shows the card of a prepared generation for the open project only (${locale})`, async ({ page, shell, snap }) => {
            const { turns } = scriptPanel(shell);
            await openPanel(page, locale);
            await replyWithCards(page, shell, turns, [imageForm("A lighthouse in fog at dawn"), { ...imageForm("Elsewhere"), projectId: "another-project" }]);
            const card = panel(page).locator(".reply .generation-card");
            await expect(card).toHaveCount(1);
            await expect(card.getByRole("button", { name: locale === "en" ? "Generate image · 12 credits" : "生成图片 · 12 积分" })).toBeEnabled();
            await expect(card.getByLabel(locale === "en" ? "Generation prompt" : "生成描述")).toHaveValue("A lighthouse in fog at dawn");
            await snap(`agent-panel-reply-card-${locale}`);
        });
    }

    test("a double click submits once, and a job reported twice is confirmed to the agent once", async ({ page, shell }) => {
        const { turns, cloud } = scriptPanel(shell);
        const answer = held();
        cloud.answer("generate_image", () => answer.promise);
        await openPanel(page, "en");
        const first = await replyWithCards(page, shell, turns, [imageForm("A lighthouse in fog"), imageForm("A lighthouse at night")]);
        const cards = panel(page).locator(".reply .generation-card");
        await cards.nth(0).getByRole("button", { name: "Generate image · 12 credits" }).dblclick();
        await expect.poll(() => cloud.calls("generate_image").length).toBe(1);
        expect(cloud.calls("generate_image")[0]).toMatchObject({ source: { requestId: first.args.requestId, toolCallId: "call-1" } });
        answer.release({ id: "job-42", status: "pending", modelName: "Nano Banana 2" });
        await expect(cards.nth(0).getByText("job-42")).toBeVisible();

        // The confirmation goes to the agent as the next turn.
        await expect.poll(() => turns.length).toBe(2);
        const confirmation = "Confirmed and started generation task Nano Banana 2 (job-42). Keep coordinating the project; don't submit this task again.";
        expect(turns[1]!.args.prompt).toBe(confirmation);

        // The other card's submission comes back as the same job: nothing more is queued.
        cloud.answer("generate_image", () => ({ id: "job-42", status: "pending", modelName: "Nano Banana 2" }));
        await cards.nth(1).getByRole("button", { name: "Generate image · 12 credits" }).click();
        await expect(cards.nth(1).getByText("job-42")).toBeVisible();
        await settle(page);
        await expect(panel(page).locator(".message-queue")).toHaveCount(0);
        turns[1]!.resolve({ summary: "Noted." });
        await expect(panel(page).locator(".running-turn")).toHaveCount(0);
        await settle(page);
        expect(turns).toHaveLength(2);
        expect(cloud.calls("generate_image")).toHaveLength(2);
    });

    for (const locale of ["en", "zh"] as const) {
        test(`the tasks button opens the project's tasks in place of the conversation and back (${locale})`, async ({ page, shell, snap }) => {
            const { cloud } = scriptPanel(shell);
            cloud.jobs.u1 = [
                {
                    id: "g-1",
                    status: "processing",
                    mediaType: "image",
                    modelName: "Nano Banana 2",
                    prompt: "Harbour at sunrise, wide shot, soft light",
                    createdAt: "2026-12-17T07:10:00Z",
                    source: { origin: "agent", requestId: "r-1", toolCallId: "call-1" },
                },
            ];
            await openPanel(page, locale);
            await composer(page).fill(locale === "en" ? "A draft in progress" : "正在写的草稿");
            const tasksButton = panel(page).getByRole("button", { name: locale === "en" ? "View project tasks" : "查看项目任务" });
            await expect(tasksButton.locator(".tasks-button__count")).toHaveText("1");
            await tasksButton.click();
            await expect(panel(page).locator(".tasks-workspace .task-row__title")).toHaveText(["Harbour at sunrise, wide shot, soft light"]);
            await expect(composer(page)).toBeHidden();
            await snap(`agent-panel-tasks-${locale}`);
            await panel(page)
                .getByRole("button", { name: locale === "en" ? "Back to workspace" : "返回工作区" })
                .click();
            await expect(panel(page).locator(".tasks-workspace")).toHaveCount(0);
            await expect(composer(page)).toHaveValue(locale === "en" ? "A draft in progress" : "正在写的草稿");
            await tasksButton.click();
            await tasksButton.click();
            await expect(composer(page)).toBeVisible();
        });
    }

    test("a task's “View the conversation” brings its reply back into view", async ({ page, shell }) => {
        const { cloud } = scriptPanel(shell);
        const conversation = Array.from({ length: 16 }, (_, index) =>
            index % 2 === 0
                ? { role: "user", text: `Request ${index / 2 + 1}` }
                : { id: `r-${(index + 1) / 2}`, role: "assistant", text: `Reply ${(index + 1) / 2}\n\n${"A long paragraph of the reply. ".repeat(12)}` },
        );
        cloud.jobs.u1 = [
            {
                id: "g-1",
                status: "success",
                mediaType: "image",
                prompt: "Harbour at sunrise",
                createdAt: "2026-12-17T07:10:00Z",
                source: { origin: "agent", requestId: "r-2", toolCallId: "call-1" },
            },
        ];
        await page.addInitScript((stored) => localStorage.setItem("vantrel.conversations.v1", stored), JSON.stringify({ [projectId]: conversation }));
        await openPanel(page, "en");
        const reply = page.locator("#conversation-r-2");
        await expect(page.locator("#conversation-r-8")).toBeInViewport();
        await expect(reply).not.toBeInViewport();
        await panel(page).getByRole("button", { name: "View project tasks" }).click();
        await panel(page)
            .getByRole("button", { name: /Harbour at sunrise/ })
            .click();
        await panel(page).getByRole("button", { name: "View the conversation" }).click();
        await expect(panel(page).locator(".tasks-workspace")).toHaveCount(0);
        await expect(reply).toBeInViewport();
    });

    test("“Generate a project image” opens the image workspace, and the assistant tab brings the conversation back", async ({ page, shell }) => {
        scriptPanel(shell);
        await openPanel(page, "en");
        await panel(page).getByRole("button", { name: "Generate a project image" }).click();
        const workspace = panel(page).locator(".image-workspace");
        await expect(workspace.getByRole("heading", { name: "Generate image" })).toBeVisible();
        await expect(workspace.getByLabel("Image description")).toBeVisible();
        await panel(page).getByRole("tab", { name: "AI" }).click();
        await expect(workspace).toHaveCount(0);
        await expect(composer(page)).toBeVisible();
    });

    test("handing a finished animation to the assistant keeps the draft aside and attaches the animation where it plays", async ({ page, shell }) => {
        const animated = {
            ...project(),
            assets: [...project().assets, { id: "mg-1", kind: "video", name: "Launch title", graphic: { templateId: "title-card", duration: 4 } }],
            timeline: { tracks: [{ id: "v1", kind: "video" }], clips: [{ id: "c1", assetId: "mg-1", trackId: "v1", at: 7.5, in: 0, out: 4 }] },
        };
        const { turns } = scriptPanel(shell, [animated]);
        shell.jobs = [
            {
                id: "render-1",
                projectId,
                kind: "graphics",
                status: "done",
                progress: 1,
                requestId: "r-9",
                assetId: "mg-1",
                title: "Launch title",
                createdAt: "2026-12-17T08:00:00Z",
            },
        ];
        await openPanel(page, "en");
        await composer(page).fill("Half a thought");
        await panel(page).getByRole("button", { name: "View project tasks" }).click();
        await panel(page)
            .getByRole("button", { name: /Launch title/ })
            .click();
        await panel(page).getByRole("button", { name: "Let the assistant refine it" }).click();
        await expect(composer(page)).toHaveValue("Keep refining animation “Launch title”: ");
        await expect(panel(page).getByText("The original draft is kept")).toBeVisible();
        await composer(page).press("End");
        await composer(page).pressSequentially("bigger letters");
        await composer(page).press("Enter");
        await expect.poll(() => turns.length).toBe(1);
        expect(turns[0]!.args.graphicContext).toEqual({ projectId, templateId: "title-card", assetId: "mg-1", at: 7.5, duration: 4, contentPatch: {} });
    });
});
