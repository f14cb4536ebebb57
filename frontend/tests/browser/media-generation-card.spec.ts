import type { Page } from "@playwright/test";
import { expect, test } from "../support/fixtures";
import { GenerationBackend, held, project, projectId } from "../support/generation-backend";

const requestId = "0b7e3c9a-5f41-4d2a-a8c6-3e9f1d2b7a45";

const formPart = (form: Record<string, unknown>, wrap = false) => ({
    requestId,
    toolCallId: "call-7",
    part: {
        toolName: "mcp__vantrel__prepare_media_generation",
        status: "completed",
        content: [{ type: "content", content: { text: JSON.stringify(wrap ? { result: form } : form) } }],
    },
});
const imageForm = (prompt = "A lighthouse in fog", fields: Record<string, unknown> = {}) => ({
    ui: "vantrel.media-generation.v1",
    projectId,
    mediaType: "image",
    prompt,
    source: { origin: "agent", requestId, toolCallId: "call-7" },
    awaitingUser: true,
    ...fields,
});

async function openCard(page: Page, parts: unknown[], locale: "en" | "zh" = "en") {
    await page.addInitScript(
        ({ chosen, shown }) => {
            localStorage.setItem("vantrel.locale", chosen);
            (window as unknown as { __generationParts: unknown }).__generationParts = shown;
        },
        { chosen: locale, shown: parts },
    );
    await page.goto("/__fixtures__/generation.html");
}

const events = (page: Page, name: string) => page.evaluate((wanted) => window.__generationLog?.filter((entry) => entry[1] === wanted).length ?? 0, name);

test.describe("media-generation card", () => {
    test("a lost answer is retried with the same request key, also after a reload; a changed prompt is refused until restored", async ({ page, shell }) => {
        shell.projects = [project()];
        const cloud = new GenerationBackend(shell);
        cloud.answer("generate_image", () => {
            throw "无法连接 Vantrel 云服务";
        });
        await openCard(page, [formPart(imageForm())]);
        const submit = page.getByRole("button", { name: "Generate image · 12 credits" });
        await submit.click();
        await expect(page.getByText("Can't reach the Vantrel cloud service")).toBeVisible();
        const [first] = cloud.calls("generate_image");
        expect(first).toMatchObject({
            projectId,
            input: { modelId: "nano-banana-2", prompt: "A lighthouse in fog", aspectRatio: "16:9", imageCount: 1, quality: "medium", referenceIds: [] },
            priceVersion: "p-2026-12",
            quotedCostUnits: 1200,
            source: { requestId, toolCallId: "call-7" },
        });
        expect(await events(page, "vantrel-generation-changed")).toBe(1);
        expect(await events(page, "vantrel-credits-changed")).toBe(1);

        await page.reload();
        const prompt = page.getByLabel("Generation prompt");
        await prompt.fill("A lighthouse in fog, at night");
        await page.getByRole("button", { name: "Generate image · 12 credits" }).click();
        await expect(page.getByText("The last submission needs checking. Keep the settings and try again.")).toBeVisible();
        expect(cloud.calls("generate_image")).toHaveLength(1);

        cloud.answer("generate_image", (args) => ({ id: "job-lighthouse", status: "pending", modelName: "Nano Banana 2", requestKey: args.requestKey }));
        await prompt.fill("A lighthouse in fog");
        await page.getByRole("button", { name: "Generate image · 12 credits" }).click();
        await expect(page.getByText("Queued")).toBeVisible();
        await expect(page.getByText("job-lighthouse")).toBeVisible();
        const calls = cloud.calls("generate_image");
        expect(calls).toHaveLength(2);
        expect(calls[1].requestKey).toBe(first.requestKey);
        expect(calls[1].input).toEqual(first.input);
        expect(await page.evaluate(() => window.__generationLog?.find((entry) => entry[0] === "jobSubmitted"))).toEqual([
            "jobSubmitted",
            "job-lighthouse",
            "Nano Banana 2",
        ]);
    });

    test("a second click during a submit sends nothing", async ({ page, shell }) => {
        shell.projects = [project()];
        const cloud = new GenerationBackend(shell);
        const answer = held();
        cloud.answer("generate_image", () => answer.promise);
        await openCard(page, [formPart(imageForm())]);
        const submit = page.getByRole("button", { name: "Generate image · 12 credits" });
        await submit.dblclick();
        await expect(submit).toBeDisabled();
        await page.evaluate(() => document.querySelector<HTMLButtonElement>(".generation-card__submit")?.click());
        expect(cloud.calls("generate_image")).toHaveLength(1);
        answer.release({ id: "job-1", status: "processing", modelName: "Nano Banana 2" });
        await expect(page.getByText("Generating")).toBeVisible();
        expect(cloud.calls("generate_image")).toHaveLength(1);
    });

    test("a balance below the quote opens the account instead of submitting", async ({ page, shell }) => {
        shell.projects = [project()];
        const cloud = new GenerationBackend(shell);
        cloud.account = { ...cloud.account, balance: 11 };
        await openCard(page, [formPart(imageForm())]);
        await page.getByRole("button", { name: "Generate image · 12 credits" }).click();
        await expect.poll(() => events(page, "vantrel-open-account")).toBe(1);
        expect(cloud.calls("generate_image")).toEqual([]);
    });

    test('a "veo-" model at 1080p has duration 8 and its duration field disabled', async ({ page, shell }) => {
        shell.projects = [project()];
        const cloud = new GenerationBackend(shell);
        cloud.models.video = [
            {
                id: "veo-3.1",
                name: "Veo 3.1",
                resolutions: ["720p", "1080p"],
                defaultResolution: "720p",
                durations: [4, 6, 8],
                defaultDuration: 4,
                aspectRatios: ["16:9", "9:16"],
                audio: "optional",
            },
        ];
        await openCard(page, [formPart(imageForm("Waves on rocks", { mediaType: "video" }))]);
        const duration = page.getByLabel("Duration");
        await expect(duration).toBeEnabled();
        await expect(duration).toHaveValue("4");
        await page.getByLabel("Resolution").selectOption("1080p");
        await expect(duration).toHaveValue("8");
        await expect(duration).toBeDisabled();
        await expect
            .poll(() => cloud.calls("quote_video_generation").at(-1)?.input)
            .toMatchObject({ mediaType: "video", resolution: "1080p", duration: 8, generateAudio: true });
    });

    const forms: ReadonlyArray<readonly [string, unknown, boolean]> = [
        ["a form", formPart(imageForm()), true],
        ["a form wrapped as its result", formPart(imageForm(), true), true],
        ["a prompt of 12,001 characters", formPart(imageForm("x".repeat(12_001))), false],
        ["another ui", formPart(imageForm("A lighthouse", { ui: "vantrel.media-generation.v2" })), false],
        ["another project", formPart(imageForm("A lighthouse", { projectId: "11111111-2222-4333-8444-555555555555" })), false],
        ["a running tool call", { ...formPart(imageForm()), part: { ...formPart(imageForm()).part, status: "running" } }, false],
    ];
    for (const [name, part, shown] of forms) {
        test(`${name} ${shown ? "shows" : "shows no"} card`, async ({ page, shell }) => {
            shell.projects = [project()];
            new GenerationBackend(shell);
            await openCard(page, [part]);
            await expect(page.locator("[data-panel=assistant] .creation-header")).toBeVisible();
            await expect(page.getByRole("region", { name: "Generate image" })).toHaveCount(shown ? 1 : 0);
        });
    }

    for (const locale of ["en", "zh"] as const) {
        test(`shows its quote (${locale})`, async ({ page, shell, snap }) => {
            shell.projects = [project()];
            const cloud = new GenerationBackend(shell);
            cloud.models.image = [
                {
                    id: "nano-banana-2",
                    name: "Nano Banana 2",
                    maxReferences: 3,
                    qualities: ["medium", "high"],
                    defaultQuality: "medium",
                    transparentBackground: true,
                },
            ];
            await openCard(page, [formPart(imageForm("A lighthouse in fog over a calm sea, soft morning light, wide shot"))], locale);
            await expect(page.getByRole("button", { name: locale === "en" ? "Generate image · 12 credits" : "生成图片 · 12 积分" })).toBeEnabled();
            await snap(`media-generation-card-${locale}`);
        });
    }
});
