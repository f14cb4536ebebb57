// The transcript list and the bin at the store's sizes: only what is near
// the view is drawn, yet every row and tile is reached by scrolling, search
// and the keyboard, and an edit in progress survives the rows around it.
import type { Page } from "@playwright/test";
import { expect, test } from "../support/fixtures";
import { openFrame, settle } from "../support/frame-page";
import { binContent, drawnRowBoxes, longTranscriptProject, manyAssetsProject, scrollBinTo } from "../support/long-lists";
import { servePictures } from "../support/media-pictures";

async function openTranscript(page: Page, locale: "en" | "zh" = "en") {
    await openFrame(page, locale);
    await page.getByRole("tab", { name: locale === "en" ? "Transcript" : "文字稿" }).click();
    await page.locator(".caption-row").first().waitFor();
}

/** Each drawn row starts at or below the end of the one before. */
async function expectRowsApart(page: Page, rows: string) {
    const boxes = await drawnRowBoxes(page, rows);
    expect(boxes.length).toBeGreaterThan(0);
    for (let index = 1; index < boxes.length; index += 1) expect(boxes[index]!.top, boxes[index]!.key).toBeGreaterThanOrEqual(boxes[index - 1]!.bottom - 0.5);
}

/** The first row whose bottom lies inside the bin's view, and where it stands. */
async function rowAtViewTop(page: Page, rows: string) {
    const viewTop = await binContent(page).evaluate((content) => content.getBoundingClientRect().top);
    return (await drawnRowBoxes(page, rows)).find((box) => box.bottom > viewTop)!;
}

test.describe("a transcript of 10,000 captions", () => {
    // A page of 10,000 captions and 200 clips takes long to start on a busy machine.
    test.describe.configure({ timeout: 180_000 });
    test.beforeEach(({ shell }) => {
        shell.projects = [longTranscriptProject()];
    });

    for (const locale of ["en", "zh"] as const) {
        test(`draws the rows near the view only, apart from each other at any scroll, and reaches the last one (${locale})`, async ({ page, snap }) => {
            await openTranscript(page, locale);
            expect(await page.locator(".caption-row").count()).toBeLessThan(150);
            await expectRowsApart(page, ".caption-row");
            await snap(`long-lists/transcript-top-${locale}`);

            await scrollBinTo(page, 0.5);
            await expectRowsApart(page, ".caption-row");
            const middle = await rowAtViewTop(page, ".caption-row");
            expect(Number(middle.key.slice(1))).toBeGreaterThan(3000);
            await page.waitForTimeout(300);
            expect(await rowAtViewTop(page, ".caption-row"), "the view stays where it was put once the rows are measured").toEqual(middle);
            expect(await page.locator(".caption-row").count()).toBeLessThan(150);
            await snap(`long-lists/transcript-middle-${locale}`);

            await scrollBinTo(page, 1);
            await expect(page.locator('.caption-row[data-row-key="k9999"]')).toBeInViewport();
        });
    }

    test("finds a caption that is not drawn", async ({ page }) => {
        await openTranscript(page);
        await expect(page.locator('.caption-row[data-row-key="k8765"]')).toHaveCount(0);
        await page.getByRole("searchbox", { name: "Search transcript" }).fill("word 8765");
        await expect(page.locator(".caption-row__text")).toHaveText(["word 8765"]);
    });

    for (const locale of ["en", "zh"] as const) {
        test(`keeps the field being edited while rows come and go around it, then commits it with Enter (${locale})`, async ({ page, shell, snap }) => {
            shell.handle("setTimeline", (args) => ({ ...(shell.projects[0] as object), revision: 2, timeline: args.timeline }));
            await openTranscript(page, locale);
            const row = page.locator('.caption-row[data-row-key="k3"]');
            await row.locator(".caption-row__text").click();
            await row.getByRole("textbox").fill("Evening at the harbour");
            await snap(`long-lists/transcript-editing-${locale}`);
            await scrollBinTo(page, 0.02);
            await scrollBinTo(page, 0.6);
            await expect(page.locator('.caption-row[data-row-key="k5"]')).toHaveCount(0);
            await expect(row.getByRole("textbox")).toBeFocused();
            await expect(row.getByRole("textbox")).toHaveValue("Evening at the harbour");
            await page.keyboard.press("Enter");
            await expect.poll(() => shell.callsOf("setTimeline").length).toBe(1);
            const sent = shell.callsOf("setTimeline")[0]!.timeline as { captions: { id: string; text: string }[] };
            expect(sent.captions).toHaveLength(10_000);
            expect(sent.captions[3]).toMatchObject({ id: "k3", text: "Evening at the harbour" });
            expect(sent.captions[4]!.text).toBe("word 4");
            await settle(page);
            expect(shell.callsOf("setTimeline")).toHaveLength(1);
        });
    }

    test("Tab walks on through rows that were not drawn when it started", async ({ page }) => {
        await openTranscript(page);
        const drawnAtStart = await page.locator(".caption-row").count();
        await page.locator('.caption-row[data-row-key="k0"] .caption-row__time').focus();
        // Three controls a row.
        for (let press = 0; press < 3 * (drawnAtStart + 20); press += 1) await page.keyboard.press("Tab");
        const focusedRow = await page.evaluate(() => (document.activeElement?.closest(".caption-row") as HTMLElement | null)?.dataset.rowKey);
        expect(Number(focusedRow?.slice(1))).toBeGreaterThanOrEqual(drawnAtStart + 19);
        await expect(page.locator(`.caption-row[data-row-key="${focusedRow}"]`)).toBeInViewport();
    });
});

test.describe("a bin of 2,000 assets", () => {
    const project = manyAssetsProject();

    async function openBin(page: Page, locale: "en" | "zh") {
        await servePictures(
            page,
            "thumbnail",
            Object.fromEntries(project.assets.map((asset, index) => [asset.id, (["bars", "pattern", "gradient"] as const)[index % 3]!])),
        );
        await openFrame(page, locale);
        await page.locator(".asset-tile").first().waitFor();
    }

    test.beforeEach(({ shell }) => {
        shell.projects = [project];
    });

    for (const locale of ["en", "zh"] as const) {
        test(`draws and loads the pictures of the tiles near the view only, and reaches the last one (${locale})`, async ({ page, snap }) => {
            const asked = new Set<string>();
            page.on("request", (request) => {
                const match = /\/thumbnail\/(a\d+)/.exec(request.url());
                if (match) asked.add(match[1]!);
            });
            await openBin(page, locale);
            await page.waitForTimeout(300);
            const drawn = await page.locator(".asset-tile").count();
            expect(drawn).toBeLessThan(300);
            expect(asked.size).toBeLessThanOrEqual(drawn);
            await expectRowsApart(page, ".media-bin__grid-row");
            await snap(`long-lists/bin-top-${locale}`);

            await scrollBinTo(page, 0.5);
            await expectRowsApart(page, ".media-bin__grid-row");
            expect(await page.locator(".asset-tile").count()).toBeLessThan(300);
            await snap(`long-lists/bin-middle-${locale}`);
            await scrollBinTo(page, 1);
            await expect(page.locator('.asset-tile[data-asset-id="a1999"]')).toBeInViewport();
            expect(asked.size, "pictures of the tiles passed over only").toBeLessThan(project.assets.length / 2);
        });
    }

    test("finds an asset that is not drawn and opens the menu of a tile far down", async ({ page }) => {
        await openBin(page, "en");
        await expect(page.locator('.asset-tile[data-asset-id="a1998"]')).toHaveCount(0);
        await scrollBinTo(page, 0.5);
        const tile = page.locator(".asset-tile").nth(20);
        const assetId = await tile.getAttribute("data-asset-id");
        await tile.click({ button: "right" });
        await expect(page.getByRole("menuitem", { name: "Add at playhead" })).toBeVisible();
        await page.keyboard.press("Escape");
        await page.mouse.click(5, 5);
        expect(Number(assetId?.slice(1))).toBeGreaterThan(500);

        await page.getByRole("searchbox", { name: "Search media" }).fill("Shot 1998");
        await expect(page.locator(".asset-tile__name")).toHaveText(["Shot 1998"]);
    });
});
