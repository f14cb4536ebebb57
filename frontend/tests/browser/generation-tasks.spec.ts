import type { Page } from "@playwright/test";
import { expect, test } from "../support/fixtures";
import { agentJob, GenerationBackend, project, projectId } from "../support/generation-backend";

async function open(page: Page, view: "tasks" | "image" | "audio" | "mg", locale: "en" | "zh" = "en") {
    await page.addInitScript((chosen) => localStorage.setItem("vantrel.locale", chosen), locale);
    await page.goto(`/__fixtures__/generation.html?view=${view}`);
}

const renderJob = {
    id: "render-1",
    projectId,
    kind: "graphics",
    status: "running",
    progress: 0.4,
    message: "Rendering frame 48 of 120",
    requestId: "5a1b2c3d-0000-4000-8000-000000000001",
    title: "Animated title: Launch day",
    createdAt: "2026-12-17T07:58:00Z",
};
const tasks = () => [
    agentJob({ id: "g-done", status: "success", prompt: "Harbour at sunrise, wide shot, soft light", assetIds: ["img-1"], createdAt: "2026-12-17T07:10:00Z" }),
    agentJob({ id: "g-failed", status: "failed", prompt: "Logo on frosted glass", error: "生成失败", createdAt: "2026-12-17T07:20:00Z" }),
    agentJob({ id: "g-check", status: "submission_unknown", prompt: "Night skyline with fireworks", createdAt: "2026-12-17T07:30:00Z" }),
    agentJob({
        id: "g-music",
        status: "processing",
        mediaType: "music",
        modelName: "Lyria",
        prompt: "Calm piano intro",
        duration: 30,
        createdAt: "2026-12-17T07:40:00Z",
    }),
    agentJob({ id: "g-manual", status: "success", prompt: "Made by hand", source: { origin: "manual" } }),
];

const labels = {
    en: { count: "2", title: "2 in progress", detail: "Harbour at sunrise, wide shot, soft light" },
    zh: { count: "2", title: "2 进行中", detail: "Harbour at sunrise, wide shot, soft light" },
};

test.describe("tasks workspace", () => {
    for (const locale of ["en", "zh"] as const) {
        test(`lists running, attention, failed and done tasks in that order, with a count (${locale})`, async ({ page, shell, snap }) => {
            shell.projects = [project()];
            shell.jobs = [renderJob];
            const cloud = new GenerationBackend(shell);
            cloud.jobs.u1 = tasks();
            await open(page, "tasks", locale);
            const rows = page.locator(".task-row .task-row__title");
            await expect(rows).toHaveText([
                "Animated title: Launch day",
                "Calm piano intro",
                "Night skyline with fireworks",
                "Logo on frosted glass",
                "Harbour at sunrise, wide shot, soft light",
            ]);
            const button = page.locator(".tasks-button");
            await expect(button).toHaveAttribute("data-hint", labels[locale].title);
            await expect(button.locator(".tasks-button__count")).toHaveText(labels[locale].count);
            await snap(`generation-tasks-${locale}`);

            await page.getByRole("button", { name: new RegExp(labels[locale].detail) }).click();
            await expect(page.getByRole("button", { name: locale === "en" ? "Keep refining" : "继续完善" })).toBeVisible();
            await snap(`generation-task-detail-${locale}`);
        });
    }

    test("filters the tasks and shows the empty list", async ({ page, shell }) => {
        shell.projects = [project()];
        const cloud = new GenerationBackend(shell);
        cloud.jobs.u1 = tasks();
        await open(page, "tasks");
        await expect(page.locator(".task-row")).toHaveCount(4);
        await page.getByRole("group", { name: "Filter tasks" }).getByRole("button", { name: "To do" }).click();
        await expect(page.locator(".task-row .task-row__title")).toHaveText(["Calm piano intro", "Night skyline with fireworks", "Logo on frosted glass"]);
        await page.getByRole("button", { name: "Ended" }).click();
        await expect(page.locator(".task-row .task-row__title")).toHaveText(["Harbour at sunrise, wide shot, soft light"]);
        cloud.jobs.u1 = [];
        await page.getByRole("button", { name: "Refresh tasks" }).click();
        await expect(page.getByText("No tasks")).toBeVisible();
    });

    const offers: ReadonlyArray<readonly [string, string[], string[]]> = [
        ["Night skyline with fireworks", ["View the conversation"], ["Keep refining", "Edit and retry"]],
        ["Logo on frosted glass", ["View the conversation", "Edit and retry"], ["Keep refining"]],
        ["Harbour at sunrise, wide shot, soft light", ["View the conversation", "Keep refining"], ["Edit and retry"]],
        ["Calm piano intro", ["View the conversation"], ["Keep refining", "Edit and retry", "Cancel task"]],
    ];
    for (const [title, shown, absent] of offers) {
        test(`the detail of "${title}" offers ${shown.join(", ")}`, async ({ page, shell }) => {
            shell.projects = [project()];
            const cloud = new GenerationBackend(shell);
            cloud.jobs.u1 = tasks();
            await open(page, "tasks");
            await page.getByRole("button", { name: new RegExp(title) }).click();
            const detail = page.locator(".task-detail");
            for (const name of shown) await expect(detail.getByRole("button", { name })).toBeVisible();
            for (const name of absent) await expect(detail.getByRole("button", { name })).toHaveCount(0);
        });
    }

    test("a task needing attention says so; a running animation can be cancelled and a failure is shown", async ({ page, shell }) => {
        shell.projects = [project()];
        shell.jobs = [renderJob];
        shell.handle("cancelJob", () => {
            throw "任务已结束";
        });
        const cloud = new GenerationBackend(shell);
        cloud.jobs.u1 = tasks();
        await open(page, "tasks");
        await page.getByRole("button", { name: /Night skyline/ }).click();
        await expect(page.getByText("The submission needs checking. Refresh the status before doing anything else.")).toBeVisible();
        await page.getByRole("button", { name: "Back to tasks" }).click();
        await page.getByRole("button", { name: /Animated title/ }).click();
        await expect(page.getByText("40%")).toBeVisible();
        await page.getByRole("button", { name: "Cancel task" }).click();
        await expect(page.locator(".task-detail .form-error")).toHaveText("The task has already ended");
        expect(shell.callsOf("cancelJob")).toEqual([{ id: "render-1", uiLocale: "en" }]);
        await page.getByRole("button", { name: "View the conversation" }).click();
        expect(await page.evaluate(() => window.__generationLog?.find((entry) => entry[0] === "showConversation"))).toEqual([
            "showConversation",
            renderJob.requestId,
        ]);
    });

    test('"Keep refining" opens the image editor on that job, and a done task previews and adds its picture', async ({ page, shell }) => {
        shell.projects = [project()];
        const cloud = new GenerationBackend(shell);
        cloud.jobs.u1 = tasks();
        await open(page, "tasks");
        await page.getByRole("button", { name: /Harbour at sunrise/ }).click();
        await page.locator(".task-detail").getByRole("button", { name: "Preview sunrise-over-harbour.png" }).click();
        await page.locator(".task-detail").getByRole("button", { name: "Add to timeline" }).click();
        expect(await page.evaluate(() => window.__generationLog?.filter((entry) => entry[0] !== "event"))).toEqual([
            ["previewAsset", "img-1"],
            ["addToTimeline", "img-1"],
        ]);
        await page.getByRole("button", { name: "Keep refining" }).click();
        await expect(page.getByRole("heading", { name: "Adjust image task" })).toBeVisible();
        await expect(page.getByLabel("Image description").last()).toHaveValue("Harbour at sunrise, wide shot, soft light");
    });
});

test.describe("image task editor", () => {
    test("a changed input after a lost answer gets a new request key; the same input keeps its key", async ({ page, shell }) => {
        shell.projects = [project()];
        const cloud = new GenerationBackend(shell);
        cloud.answer("generate_image", () => {
            throw "无法连接 Vantrel 云服务";
        });
        await open(page, "image");
        const prompt = page.getByLabel("Image description");
        await prompt.fill("Paper boats on a pond");
        const submit = page.getByRole("button", { name: "Generate image · 12 credits" });
        await submit.click();
        await expect(page.getByText("Can't reach the Vantrel cloud service")).toBeVisible();
        await submit.click();
        await expect.poll(() => cloud.calls("generate_image").length).toBe(2);
        const [first, again] = cloud.calls("generate_image");
        expect(again.requestKey).toBe(first.requestKey);
        expect(first).toEqual({
            projectId,
            input: { modelId: "nano-banana-2", prompt: "Paper boats on a pond", aspectRatio: "16:9", imageCount: 1, quality: "medium", referenceIds: [] },
            requestKey: first.requestKey,
            priceVersion: "p-2026-12",
            quotedCostUnits: 1200,
        });

        await page.reload();
        await expect(prompt).toHaveValue("Paper boats on a pond");
        await page.getByLabel("Number of images").selectOption("2");
        cloud.answer("generate_image", () => ({
            id: "job-boats",
            status: "pending",
            modelName: "Nano Banana 2",
            prompt: "Paper boats on a pond",
            imageCount: 2,
        }));
        await page.getByRole("button", { name: "Generate image · 12 credits" }).click();
        await expect(page.locator(".image-job")).toContainText("Paper boats on a pond");
        const third = cloud.calls("generate_image")[2];
        expect(third.requestKey).not.toBe(first.requestKey);
        expect(third.input).toMatchObject({ imageCount: 2 });
    });

    for (const locale of ["en", "zh"] as const) {
        test(`shows a job's new version with its references (${locale})`, async ({ page, shell, snap }) => {
            shell.projects = [project()];
            const cloud = new GenerationBackend(shell);
            cloud.models.image = [
                { id: "nano-banana-2", name: "Nano Banana 2", maxReferences: 3, qualities: ["medium", "high"], defaultQuality: "medium" },
                { id: "gpt-image-2", name: "GPT Image 2", qualities: ["low", "medium", "high"], transparentBackground: true, maxReferences: 1 },
            ];
            cloud.answer("upload_generation_reference", (args) => ({
                id: `ref-${String(args.assetId)}`,
                assetId: args.assetId,
                name: "sunrise-over-harbour.png",
            }));
            cloud.jobs.u1 = tasks();
            await open(page, "tasks", locale);
            await page.getByRole("button", { name: /Logo on frosted glass/ }).click();
            await page.getByRole("button", { name: locale === "en" ? "Edit and retry" : "修改后重试" }).click();
            const editor = page.locator(".image-task-editor").last();
            await editor
                .getByRole("combobox", { name: locale === "en" ? "Add a reference image from My media" : "从我的素材添加参考图" })
                .selectOption("img-1");
            await expect(editor.locator(".reference-thumb")).toHaveCount(1);
            await expect(editor.getByRole("button", { name: locale === "en" ? "Generate new version · 12 credits" : "生成新版本 · 12 积分" })).toBeVisible();
            await snap(`image-task-editor-${locale}`);
        });
    }
});

test.describe("workspaces not yet open", () => {
    for (const locale of ["en", "zh"] as const) {
        test(`the animation workspace lists only the animations and hands one to the assistant (${locale})`, async ({ page, shell, snap }) => {
            const animation = { id: "mg-1", kind: "video", name: "Launch title", graphic: { templateId: "title-card", duration: 4 } };
            shell.projects = [{ ...project(), assets: [...project().assets, animation] }];
            new GenerationBackend(shell);
            await open(page, "mg", locale);
            await expect(page.locator(".result-asset")).toHaveCount(1);
            await page.getByRole("button", { name: locale === "en" ? "Let the assistant refine it" : "交给助手完善" }).click();
            await page.getByRole("button", { name: locale === "en" ? "Let the assistant create an animation" : "让助手创建动画" }).click();
            expect(await page.evaluate(() => window.__generationLog?.filter((entry) => entry[0] !== "event"))).toEqual([
                ["refineAnimation", "mg-1"],
                ["createAnimation"],
            ]);
            await snap(`generation-animation-workspace-${locale}`);
        });
    }

    test("the audio workspace says which kind is not open yet", async ({ page, shell, snap }) => {
        shell.projects = [project()];
        new GenerationBackend(shell);
        await open(page, "audio");
        await expect(page.getByText("Voice-over generation isn't available yet")).toBeVisible();
        await page.getByRole("group", { name: "Audio type" }).getByRole("button", { name: "Sound effects" }).click();
        await expect(page.getByText("Sound effect generation isn't available yet")).toBeVisible();
        await snap("generation-audio-workspace-en");
    });
});
