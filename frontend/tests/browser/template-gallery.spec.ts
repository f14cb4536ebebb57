import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "@playwright/test";
import { expect, screenshotFolder, test } from "../support/fixtures";

// The catalogue file itself: the test runner's loader does not take the page's JSON imports.
const catalogueFile = join(dirname(fileURLToPath(import.meta.url)), "../../../motion/catalog.json");
const motionCatalogue = JSON.parse(readFileSync(catalogueFile, "utf8")) as { id: string; fields: string[] }[];

const shapes = ["wide", "tall"] as const;
const modes = ["overlay", "full"] as const;
const sectionSize = 5;
const sections = Array.from({ length: Math.ceil(motionCatalogue.length / sectionSize) }, (_, index) =>
    motionCatalogue.slice(index * sectionSize, (index + 1) * sectionSize).map((template) => template.id),
);

/** Opens a view of the gallery page, collecting every console error and page error it raises. */
async function openView(page: Page, view: string, errors: string[]) {
    page.on("pageerror", (error) => errors.push(error.message));
    page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
    await page.addInitScript(() => localStorage.setItem("vantrel.locale", "zh"));
    await page.goto(`/__fixtures__/template-gallery.html?${view}`);
    await expect(page.locator("main")).toHaveAttribute("data-locale", "zh");
    await page.evaluate(() => document.fonts.ready);
    await page.setViewportSize({ width: 1280, height: await page.evaluate(() => document.documentElement.scrollHeight) });
}

/** The page's background made transparent, so a screenshot shows only what the pictures paint. */
async function clearBackground(page: Page) {
    await page.addStyleTag({ content: "html, body, #root, main { background: transparent !important; }" });
}

/** The alpha of the given page pixels in a screenshot taken on a transparent background. */
async function alphaAt(page: Page, points: [number, number][]): Promise<number[]> {
    const png = (await page.screenshot({ omitBackground: true, fullPage: true })).toString("base64");
    return page.evaluate(
        async ({ png, points }) => {
            const picture = new Image();
            picture.src = `data:image/png;base64,${png}`;
            await picture.decode();
            const canvas = document.createElement("canvas");
            [canvas.width, canvas.height] = [picture.width, picture.height];
            const context = canvas.getContext("2d")!;
            context.drawImage(picture, 0, 0);
            return points.map(([x, y]) => context.getImageData(x, y, 1, 1).data[3]);
        },
        { png, points },
    );
}

test.describe("template gallery", () => {
    for (const shape of shapes)
        for (const mode of modes)
            test(`draws every template at its first, middle and last frame (${shape}, ${mode})`, async ({ page }) => {
                test.setTimeout(120_000);
                const errors: string[] = [];
                for (const [index, ids] of sections.entries()) {
                    await openView(page, `view=gallery&shape=${shape}&mode=${mode}&ids=${ids.join(",")}`, errors);
                    await expect(page.locator("[data-tile] svg")).toHaveCount(ids.length * 3);
                    await page.screenshot({ path: join(screenshotFolder(), `template-gallery-${shape}-${mode}-${index + 1}.png`), fullPage: true });
                }
                expect(errors).toEqual([]);
            });

    test("shows one design in its three themes with two accents each", async ({ page }) => {
        const errors: string[] = [];
        await openView(page, "view=themes&id=bar-chart", errors);
        await expect(page.locator("[data-tile] svg")).toHaveCount(6);
        await page.screenshot({ path: join(screenshotFolder(), "template-gallery-themes.png"), fullPage: true });
        expect(errors).toEqual([]);
    });
});

test.describe("every template design", () => {
    for (const shape of shapes)
        for (const mode of modes)
            test(`keeps its text on the canvas, and its corners clear in overlay and opaque in full mode (${shape}, ${mode})`, async ({ page }) => {
                const errors: string[] = [];
                await openView(page, `view=checks&shape=${shape}&mode=${mode}`, errors);
                const tiles = page.locator("[data-tile]");
                await expect(tiles).toHaveCount(motionCatalogue.length);

                const outside = await tiles.evaluateAll((elements) =>
                    elements.flatMap((tile) => {
                        const canvas = tile.getBoundingClientRect();
                        return [...tile.querySelectorAll("text")]
                            .filter((text) => text.textContent?.trim())
                            .filter((text) => {
                                const box = text.getBoundingClientRect();
                                return box.left < canvas.left - 1 || box.right > canvas.right + 1 || box.top < canvas.top - 1 || box.bottom > canvas.bottom + 1;
                            })
                            .map((text) => `${tile.getAttribute("data-tile")}: ${text.textContent}`);
                    }),
                );
                expect(outside).toEqual([]);

                const corners = await tiles.evaluateAll((elements) =>
                    elements.map((tile) => {
                        const { left, top, right, bottom } = tile.getBoundingClientRect();
                        const [l, t, r, b] = [Math.ceil(left) + 1, Math.ceil(top) + 1, Math.floor(right) - 2, Math.floor(bottom) - 2];
                        return {
                            id: tile.getAttribute("data-tile")!,
                            points: [
                                [l, t],
                                [r, t],
                                [l, b],
                                [r, b],
                            ] as [number, number][],
                        };
                    }),
                );
                await clearBackground(page);
                const alphas = await alphaAt(
                    page,
                    corners.flatMap((corner) => corner.points),
                );
                const expected = mode === "full" ? 255 : 0;
                const wrong = corners
                    .filter((_, index) => alphas.slice(index * 4, index * 4 + 4).some((alpha) => alpha !== expected))
                    .map((corner) => corner.id);
                expect(wrong).toEqual([]);
                expect(errors).toEqual([]);
            });

    for (const shape of shapes)
        test(`draws as many items as it is given, from one to its most (${shape})`, async ({ page }) => {
            const errors: string[] = [];
            await openView(page, `view=counts&shape=${shape}`, errors);
            const drawn = await page.locator("[data-tile]").evaluateAll((tiles) =>
                tiles.map((tile) => ({
                    id: tile.getAttribute("data-tile"),
                    given: Number(tile.getAttribute("data-count")),
                    most: Number(tile.getAttribute("data-most")),
                    drawn: tile.querySelectorAll("[data-item]").length,
                })),
            );
            const templates = motionCatalogue.filter((template) => template.fields.includes("items"));
            expect(new Set(drawn.map((tile) => tile.id))).toEqual(new Set(templates.map((template) => template.id)));
            for (const tile of drawn.filter((tile, index) => drawn[index + 1]?.id !== tile.id)) expect(tile.given, String(tile.id)).toBe(tile.most);
            expect(drawn.filter((tile) => tile.drawn !== tile.given)).toEqual([]);
            expect(errors).toEqual([]);
        });

    test("uses its larger layout in a tall picture", async ({ page }) => {
        const errors: string[] = [];
        const panels: Record<string, Record<string, number>> = {};
        for (const shape of shapes) {
            await openView(page, `view=checks&shape=${shape}&mode=full`, errors);
            panels[shape] = Object.fromEntries(
                await page.locator("[data-tile]").evaluateAll((tiles) =>
                    tiles.map((tile) => {
                        const panel = tile.querySelector<SVGGraphicsElement>("[data-part=panel]");
                        return [tile.getAttribute("data-tile")!, panel ? panel.getBBox().height : 0];
                    }),
                ),
            );
        }
        const notLarger = motionCatalogue.map((template) => template.id).filter((id) => !(panels.wide[id] > 0 && panels.tall[id] > panels.wide[id]));
        expect(notLarger).toEqual([]);
        expect(errors).toEqual([]);
    });
});
