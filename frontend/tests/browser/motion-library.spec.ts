import type { Locator, Page } from "@playwright/test";
import { expect, test } from "../support/fixtures";
import type { FakeShell } from "../support/fake-shell";
import { openFrame } from "../support/frame-page";

const assets = [
    { id: "pic", kind: "image", name: "Map of the bay", width: 1200, height: 800, size: 262144, path: "/media/map.png" },
    { id: "pic2", kind: "image", name: "Bay at night", width: 1200, height: 800, size: 262144, path: "/media/night.png" },
    {
        id: "mg",
        kind: "image",
        name: "Opening title",
        path: "/project/generated/motion-1/thumbnail.png",
        graphic: { engine: "remotion", templateId: "title", duration: 8, fps: 30, params: { text: "港口的早晨" } },
    },
];
const timeline = {
    width: 1920,
    height: 1080,
    fps: 30,
    tracks: [{ id: "g1", name: "MG", kind: "video", role: "graphics", enabled: true, muted: false }],
    clips: [
        { id: "c1", assetId: "mg", trackId: "g1", at: 0, in: 0, out: 4, enabled: true },
        { id: "c2", assetId: "mg", trackId: "g1", at: 5, in: 1, out: 6.2, enabled: true },
    ],
};
const project = (revision = 7) => ({ id: "p1", name: "Harbour film", revision, assets, timeline });

const texts = {
    en: { bin: "Media", library: "Library", adjust: "Adjust and add ", add: "Add to timeline", edit: "Edit animation…" },
    zh: { bin: "素材", library: "资源库", adjust: "调整并添加 ", add: "加入时间线", edit: "编辑动画…" },
};

async function openLibrary(page: Page, shell: FakeShell, locale: "en" | "zh") {
    shell.projects = [project()];
    await openFrame(page, locale);
    const bin = page.getByRole("complementary", { name: texts[locale].bin });
    await bin.getByRole("tab", { name: texts[locale].library }).click();
    await expect(bin.locator(".template-card")).toHaveCount(39);
    return bin;
}

/** The room a select leaves beside its widest choice and its arrow, in pixels; with less than a few, another engine's wider arrow cuts the choice. */
function choiceRoom(select: HTMLSelectElement): number {
    const style = getComputedStyle(select);
    const context = document.createElement("canvas").getContext("2d")!;
    context.font = style.font;
    const widest = Math.max(...[...select.options].map((option) => context.measureText(option.text).width));
    // Chromium draws the arrow in about 20 px at the right.
    const room = select.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 20;
    return Math.floor(room - widest);
}

const card = (bin: Locator, templateId: string) => bin.locator(`.template-card[data-template-id="${templateId}"]`);

async function openEditor(page: Page, bin: Locator, templateId: string) {
    await card(bin, templateId).locator("button").nth(1).click();
    const editor = page.getByRole("dialog");
    await expect(editor).toBeVisible();
    await expect(editor.locator("svg").first()).toBeVisible();
    return editor;
}

test.describe("motion-graphics library", () => {
    test("filters by category and searches name, description and effect", async ({ page, shell }) => {
        const bin = await openLibrary(page, shell, "zh");
        await expect(bin.getByRole("heading", { name: "MG 动画" })).toBeVisible();
        await expect(bin).toContainText("39 个模板");
        const filters = bin.getByRole("group", { name: "模板分类" }).getByRole("button");
        await expect(filters.first()).toHaveText("全部");
        await expect(filters.nth(1)).toHaveText("文字特效");
        await expect(filters.nth(2)).toHaveText("资料展示");

        await filters.filter({ hasText: "数据可视化" }).click();
        const dataCards = [
            "motion-metrics",
            "signature-orbit",
            "signature-chart",
            "stat-counter",
            "revenue-counter",
            "progress-ring",
            "bar-chart",
            "line-chart",
            "donut-chart",
        ];
        await expect(bin.locator(".template-card")).toHaveCount(dataCards.length);
        for (const id of dataCards) await expect(card(bin, id)).toHaveCount(1);

        await filters.first().click();
        const search = bin.getByRole("searchbox", { name: "搜索 MG 模板" });
        // The category is not searched: no name, description or effect says "图表".
        await search.fill("图表");
        await expect(bin.locator(".template-card")).toHaveCount(0);
        await expect(bin).toContainText("没有匹配的模板");
        // "引用" is in names and descriptions; "Agent" only in the hidden custom scene.
        await search.fill("引用");
        const found = await bin.locator(".template-card").evaluateAll((cards) => cards.map((element) => element.getAttribute("data-template-id")));
        expect(found).toEqual(["signature-quote", "signature-source", "quote-card", "social-post"]);
        await search.fill("Agent");
        await expect(bin.locator(".template-card")).toHaveCount(0);
    });

    test("a preview stands still until hovered, restarts at 0 and moves on the page's frames", async ({ page, shell }) => {
        const bin = await openLibrary(page, shell, "en");
        const title = card(bin, "lower-third");
        await title.scrollIntoViewIfNeeded();
        await expect(title).toHaveAttribute("data-preview-time", "2.300");
        await title.hover();
        await expect(title).toHaveAttribute("data-preview-time", "0.000");
        await page.clock.runFor(600);
        const moved = Number(await title.getAttribute("data-preview-time"));
        expect(moved).toBeGreaterThan(0.3);
        expect(moved).toBeLessThan(0.7);
        await page.mouse.move(0, 0);
        await expect(title).toHaveAttribute("data-preview-time", "2.300");
    });

    test("with reduced motion asked for, a hovered preview stays still", async ({ page, shell }) => {
        await page.emulateMedia({ reducedMotion: "reduce" });
        const bin = await openLibrary(page, shell, "en");
        const title = card(bin, "lower-third");
        await title.scrollIntoViewIfNeeded();
        await title.hover();
        await page.clock.runFor(600);
        await expect(title).toHaveAttribute("data-preview-time", "2.300");
    });

    for (const locale of ["en", "zh"] as const)
        test(`shows the library and the editor for three templates (${locale})`, async ({ page, shell, snap }) => {
            await page.setViewportSize({ width: 1440, height: 900 });
            const bin = await openLibrary(page, shell, locale);
            await page.evaluate(() => document.fonts.ready);
            await snap(`motion-library-${locale}`);
            for (const id of ["lower-third", "bar-chart", "motion-wipe"]) {
                const editor = await openEditor(page, bin, id);
                await snap(`template-editor-${id}-${locale}`);
                await editor.getByRole("button", { name: locale === "en" ? "Cancel" : "取消" }).click();
                await expect(editor).toBeHidden();
            }
        });

    for (const locale of ["en", "zh"] as const)
        test(`the editor's selects show their longest choice whole in the window's size (${locale})`, async ({ page, shell, snap }) => {
            const bin = await openLibrary(page, shell, locale);
            const editor = await openEditor(page, bin, "lower-third");
            await editor.getByRole("combobox", { name: locale === "en" ? "Theme" : "主题" }).selectOption("editorial");
            await snap(`template-editor-themes-${locale}`);
            for (const select of await editor.locator("select").all()) expect(await select.evaluate(choiceRoom)).toBeGreaterThanOrEqual(12);
        });
});

test.describe("template editor", () => {
    test("refuses a bar chart of zeros, a fourth metric, and keeps typed decimals", async ({ page, shell }) => {
        const bin = await openLibrary(page, shell, "zh");
        let editor = await openEditor(page, bin, "bar-chart");
        const values = editor.getByLabel(/^项目 \d+ 数值$/);
        for (let at = 0; at < (await values.count()); at += 1) await values.nth(at).fill("0");
        await expect(editor.getByRole("alert")).toHaveText("请检查文字、数据或参数。");
        await expect(editor.getByRole("button", { name: "加入时间线" })).toBeDisabled();
        await expect(editor.getByText("请补全有效内容")).toBeVisible();
        await editor.getByRole("button", { name: "取消" }).click();

        editor = await openEditor(page, bin, "motion-metrics");
        await expect(editor.getByLabel(/^指标 \d+ 单位$/)).toHaveCount(3);
        await expect(editor.getByRole("button", { name: "添加项目" })).toBeDisabled();
        await editor.getByRole("button", { name: "取消" }).click();

        shell.handle("tool", () => ({ project: project(8) }));
        editor = await openEditor(page, bin, "stat-counter");
        await editor.getByLabel("数字", { exact: true }).fill("3.14159");
        await editor.getByLabel("数字", { exact: true }).fill("2.5");
        await editor.getByLabel("保存位置").selectOption("assets");
        await editor.getByRole("button", { name: "保存到我的素材" }).click();
        await expect(editor).toBeHidden();
        const sent = shell.callsOf("tool")[0]!;
        expect(sent.name).toBe("save_graphic");
        expect(sent.arguments).toMatchObject({ params: { value: 2.5, decimals: 3 }, insert: false });
    });

    test("an edited asset may not end before the clips that use it", async ({ page, shell }) => {
        shell.projects = [project()];
        await openFrame(page, "zh");
        await page.locator('.asset-tile[data-asset-id="mg"]').click({ button: "right" });
        await page.getByRole("menuitem", { name: texts.zh.edit }).click();
        const editor = page.getByRole("dialog", { name: "编辑 章节标题" });
        await expect(editor).toBeVisible();
        await expect(editor).toContainText("修改会同步到引用此素材的所有片段，保留位置和裁剪，可撤销。");
        const length = editor.getByLabel("动画时长（秒）");
        await expect(length).toHaveValue("8");
        await length.fill("6");
        await expect(editor.getByRole("alert")).toHaveText("动画时长需在 6.2–60 秒之间，并覆盖已有片段。");
        await expect(editor.getByRole("button", { name: "保存修改" })).toBeDisabled();
        await length.fill("6.2");
        await expect(editor.getByRole("alert")).toHaveCount(0);
        await expect(editor.getByRole("button", { name: "保存修改" })).toBeEnabled();
    });

    test("saves a new lower-third to the timeline, selects its clip and closes; a refused save stays open", async ({ page, shell }) => {
        const bin = await openLibrary(page, shell, "en");
        let refuse = true;
        shell.handle("tool", () => {
            if (refuse) throw "项目已被其他操作更新，请刷新后重试";
            const clip = { id: "new-clip", assetId: "mg2", trackId: "g1", at: 0, in: 0, out: 5, enabled: true };
            const mg2 = { ...assets[2], id: "mg2", name: "Lower third", graphic: { engine: "remotion", templateId: "lower-third", duration: 5, params: {} } };
            return { project: { ...project(8), assets: [...assets, mg2], timeline: { ...timeline, clips: [...timeline.clips, clip] } }, clipId: "new-clip" };
        });
        const editor = await openEditor(page, bin, "lower-third");
        await expect(editor.getByRole("heading", { name: "Adjust 人物姓名条" })).toBeVisible();
        await editor.getByLabel("Name", { exact: true }).fill("Lin Qiao");
        await editor.getByRole("button", { name: texts.en.add }).click();
        await expect(page.getByRole("alert").filter({ hasText: "Another operation updated the project" })).toBeVisible();
        await expect(editor).toBeVisible();
        await expect(editor.getByRole("button", { name: texts.en.add })).toBeEnabled();

        refuse = false;
        await editor.getByRole("button", { name: texts.en.add }).click();
        await expect(editor).toBeHidden();
        const calls = shell.callsOf("tool");
        expect(calls).toHaveLength(2);
        const request = calls[1]!.arguments as Record<string, unknown>;
        expect(request).toMatchObject({
            projectId: "p1",
            template: "lower-third",
            params: { text: "Lin Qiao" },
            expectedRevision: 7,
            duration: 5,
            deferRender: true,
            insert: true,
            at: 0,
        });
        expect(request.operationId).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
        expect(request.operationId).not.toBe((calls[0]!.arguments as Record<string, unknown>).operationId);
        expect(request).not.toHaveProperty("assetId");
        await expect(page.locator('.timeline-clip[data-clip-id="new-clip"]')).toHaveAttribute("aria-selected", "true");
    });
});
