import type { Locator, Page } from "@playwright/test";
import { expect, test } from "../support/fixtures";
import { openFrame } from "../support/frame-page";
import { playerProject } from "../support/player-project";

// The page's own hint delay; the frame's clock stands still until a test moves it.
const hintDelay = 500;

const clips = [{ id: "c1", assetId: "talk", trackId: "v1", at: 0, in: 0, out: 3 }];
const captions = [{ id: "t1", start: 0, end: 2, text: "Morning at the harbour", assetId: "talk" }];

const texts = {
    en: { transcript: "Transcript", edit: "Click to edit the text", bin: "Media", library: "Library", adjust: "Adjust settings, then add", list: "Projects" },
    zh: { transcript: "文字稿", edit: "点击编辑文字", bin: "素材", library: "资源库", adjust: "调整参数后添加", list: "项目列表" },
};

const hint = (page: Page) => page.getByRole("tooltip");

/** Rests the pointer on `target` for the hint delay; answers the hint's box, checked to lie inside the window. */
async function restOn(page: Page, target: Locator) {
    await target.hover();
    await page.clock.runFor(hintDelay);
    await expect(hint(page)).toBeVisible();
    const box = (await hint(page).boundingBox())!;
    const view = page.viewportSize()!;
    expect(box.x).toBeGreaterThanOrEqual(0);
    expect(box.y).toBeGreaterThanOrEqual(0);
    expect(box.x + box.width).toBeLessThanOrEqual(view.width);
    expect(box.y + box.height).toBeLessThanOrEqual(view.height);
    return box;
}

test.describe("hints", () => {
    for (const locale of ["en", "zh"] as const) {
        const text = texts[locale];

        test(`a caption's hint goes when the click starts editing it, in ${locale}`, async ({ page, shell, snap }) => {
            shell.projects = [playerProject(clips, { captions })];
            await openFrame(page, locale);
            await page.getByRole("tab", { name: text.transcript }).click();
            const row = page.getByRole("tabpanel", { name: text.transcript }).locator(".caption-row").first();
            const caption = row.getByRole("button", { name: "Morning at the harbour" });
            await restOn(page, caption);
            await expect(hint(page)).toHaveText(text.edit);
            await snap(`hint-caption-hovered-${locale}`);

            await caption.click();
            await expect(row.getByRole("textbox")).toBeFocused();
            await expect(hint(page)).toHaveCount(0);
            await page.clock.runFor(hintDelay * 4);
            await expect(hint(page)).toHaveCount(0);
            await snap(`hint-caption-editing-${locale}`);
        });

        test(`the add button's hint goes when the template editor opens over it, in ${locale}`, async ({ page, shell, snap }) => {
            shell.projects = [{ id: "p1", name: "Harbour film", revision: 1, assets: [] }];
            await openFrame(page, locale);
            const bin = page.getByRole("complementary", { name: text.bin });
            await bin.getByRole("tab", { name: text.library }).click();
            const add = bin.locator(".template-card").first().locator(".template-card__actions button").first();
            await restOn(page, add);
            await expect(hint(page)).toHaveText(text.adjust);
            await snap(`hint-template-hovered-${locale}`);

            await add.click();
            await expect(page.getByRole("dialog")).toBeVisible();
            await expect(hint(page)).toHaveCount(0);
            // The pointer wanders over the dialog and rests: nothing of the page beneath gets a hint.
            const spot = (await add.boundingBox())!;
            await page.mouse.move(spot.x + 2, spot.y + 2);
            await page.mouse.move(spot.x + spot.width / 2, spot.y + spot.height / 2);
            await page.clock.runFor(hintDelay * 4);
            await expect(hint(page)).toHaveCount(0);
            await snap(`hint-template-editor-${locale}`);
        });

        test(`the top bar's shortened project name shows whole on hover, in ${locale}`, async ({ page, shell, snap }) => {
            const name = (locale === "en" ? "Harbour " : "港口的早晨，").repeat(20).slice(0, 120);
            shell.projects = [{ id: "p1", name, revision: 1, assets: [] }];
            await openFrame(page, locale);
            const button = page.locator(".top-bar__project");
            const box = await restOn(page, button);
            await expect(hint(page)).toHaveText(`${name}\n${text.list}`);
            const under = (await button.boundingBox())!;
            expect(box.y, "the hint stands below the bar").toBeGreaterThanOrEqual(under.y + under.height);
            await snap(`hint-long-name-${locale}`);
        });
    }

    test("a disabled control still shows its hint", async ({ page, shell }) => {
        shell.projects = [{ id: "p1", name: "Trip", revision: 1, assets: [] }];
        await openFrame(page, "en");
        await page.evaluate(() => (window.__frame!.setBusy as (label: string) => void)("agent"));
        const folder = page.getByRole("button", { name: "Open project folder" });
        await expect(folder).toBeDisabled();
        await restOn(page, folder);
        await expect(hint(page)).toHaveText("Open project folder");
    });
});
