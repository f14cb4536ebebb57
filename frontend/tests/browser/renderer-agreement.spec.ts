// The motion renderer draws what the page draws: every catalogue template
// (with the gallery's sample items) and the gallery's custom scenes, each at
// three moments in both shapes, as the page's picture in Chromium against the
// renderer's PNG of the same request, compared by FFmpeg's SSIM at 640 px wide.
import { execFile, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import type { Page } from "@playwright/test";
import { agreementFps, agreementImages } from "../harness/renderer-agreement-scenes";
import { expect, screenshotFolder, test } from "../support/fixtures";

const run = promisify(execFile);
const checkout = join(dirname(fileURLToPath(import.meta.url)), "../../..");
const catalogue = JSON.parse(readFileSync(join(checkout, "motion/catalog.json"), "utf8")) as { id: string }[];
const shapes = ["wide", "tall"] as const;
const leastSimilarity = 0.95;
const comparedWidth = 640;
// The colour the test page lays each tile on.
const ground = "0x3a5a78";
// Renderer runs and comparisons at once, beside the page's own work.
const parallelRuns = 3;

let folder = "";
let renderer = "";

// The renderer as its build makes it, from this checkout's sources.
test.beforeAll(() => {
    folder = mkdtempSync(join(tmpdir(), "renderer-agreement-"));
    const built = spawnSync(process.execPath, [join(checkout, "motion/build.mjs"), join(folder, "motion")], { encoding: "utf8" });
    if (built.status !== 0) throw new Error(`motion/build.mjs failed: ${built.stderr}`);
    renderer = join(folder, "motion", "render.mjs");
});

test.afterAll(() => rmSync(folder, { recursive: true, force: true }));

interface Tile {
    name: string;
    templateId: string;
    moment: string;
    frame: number;
    duration: number;
    patch: Record<string, unknown>;
    width: number;
    height: number;
    picture: string;
}

interface Score {
    tile: Tile;
    ssim: number;
}

/** Every tile of a view, each saved as the page draws it. */
async function pagePictures(page: Page, view: string, tag: string): Promise<Tile[]> {
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.setViewportSize({ width: 1300, height: 1400 });
    await page.goto(`/__fixtures__/renderer-agreement.html?${view}`);
    await expect(page.locator("[data-tile]").first()).toBeVisible();
    await expect(page.locator("[data-refused]")).toHaveCount(0);
    await page.evaluate(async () => {
        await Promise.all(["400 16px 'Noto Sans SC'", "700 16px 'Noto Sans SC'"].map((font) => document.fonts.load(font, "字A")));
        await document.fonts.ready;
    });
    const tiles = page.locator("[data-tile]");
    const found: Tile[] = [];
    for (let index = 0; index < (await tiles.count()); index += 1) {
        const tile = tiles.nth(index);
        const read = (name: string) => tile.getAttribute(`data-${name}`).then((value) => value ?? "");
        const picture = join(folder, `${tag}-${index}-page.png`);
        await tile.screenshot({ path: picture, animations: "disabled" });
        const box = (await tile.boundingBox())!;
        found.push({
            name: await read("tile"),
            templateId: await read("template"),
            moment: await read("moment"),
            frame: Number(await read("frame")),
            duration: Number(await read("duration")),
            patch: JSON.parse(await read("patch")) as Record<string, unknown>,
            width: Math.round(box.width),
            height: Math.round(box.height),
            picture,
        });
    }
    expect(errors).toEqual([]);
    return found;
}

/** The renderer's still of the tile's request: its PNG file. */
async function rendererPicture(tile: Tile, index: number, tag: string): Promise<string> {
    const outputDir = join(folder, `${tag}-${index}-out`);
    const request = join(folder, `${tag}-${index}.json`);
    writeFileSync(
        request,
        JSON.stringify({
            mode: "still",
            templateId: tile.templateId,
            params: tile.patch,
            width: tile.width,
            height: tile.height,
            fps: agreementFps,
            duration: tile.duration,
            seconds: tile.frame / agreementFps,
            outputDir,
            imageUrl: null,
            imageSources: agreementImages,
        }),
    );
    await run(process.execPath, [renderer, request]);
    return join(outputDir, "thumbnail.png");
}

/** SSIM of the two pictures (both 640 px wide already); the renderer's transparent ground laid on `ground` first. */
async function similarity(pagePicture: string, rendererPng: string, tile: Tile, ground: string): Promise<number> {
    const scaled = `scale=${comparedWidth}:-1:flags=bicubic,format=yuv444p`;
    const graph =
        `color=c=${ground}:s=${tile.width}x${tile.height}[g];[g][1:v]overlay=format=auto:shortest=1[r];` + `[0:v]${scaled}[a];[r]${scaled}[b];[a][b]ssim`;
    const { stderr } = await run("ffmpeg", ["-v", "info", "-nostats", "-i", pagePicture, "-i", rendererPng, "-filter_complex", graph, "-f", "null", "-"]);
    const found = /All:([0-9.]+)/.exec(stderr);
    if (!found) throw new Error(`no SSIM in FFmpeg's output: ${stderr}`);
    return Number(found[1]);
}

async function compareAll(tiles: Tile[], tag: string, ground: string): Promise<Score[]> {
    const scores: Score[] = [];
    let next = 0;
    const worker = async () => {
        while (next < tiles.length) {
            const index = next++;
            const tile = tiles[index];
            const png = await rendererPicture(tile, index, tag);
            scores.push({ tile, ssim: await similarity(tile.picture, png, tile, ground) });
        }
    };
    await Promise.all(Array.from({ length: parallelRuns }, worker));
    return scores;
}

function report(title: string, scores: Score[]) {
    const lowest = [...scores].sort((a, b) => a.ssim - b.ssim).slice(0, 10);
    const rows = lowest.map(({ tile, ssim }) => `  ${ssim.toFixed(4)}  ${tile.name} · ${tile.moment} (frame ${tile.frame})`);
    console.log(`${title}: ${scores.length} pictures, lowest ten SSIM\n${rows.join("\n")}`);
}

/** The page's picture and the renderer's side by side, for a person to look at. */
async function sideBySide(tile: Tile, rendererPng: string, name: string) {
    mkdirSync(screenshotFolder(), { recursive: true });
    const graph = `color=c=${ground}:s=${tile.width}x${tile.height}[g];[g][1:v]overlay=format=auto:shortest=1[r];[0:v][r]hstack=inputs=2`;
    await run("ffmpeg", [
        "-v",
        "error",
        "-y",
        "-i",
        tile.picture,
        "-i",
        rendererPng,
        "-filter_complex",
        graph,
        "-frames:v",
        "1",
        join(screenshotFolder(), name),
    ]);
}

const below = (scores: Score[]) =>
    scores.filter(({ ssim }) => !(ssim >= leastSimilarity)).map(({ tile, ssim }) => `${tile.name} · ${tile.moment}: ${ssim.toFixed(4)}`);

test.describe("the motion renderer draws as the page does", () => {
    const sectionSize = 8;
    const sections = Array.from({ length: Math.ceil(catalogue.length / sectionSize) }, (_, index) =>
        catalogue.slice(index * sectionSize, (index + 1) * sectionSize).map((template) => template.id),
    );
    for (const shape of shapes)
        for (const mode of ["full", "overlay"] as const)
            test(`every catalogue template ${mode === "full" ? "entering, shown and leaving" : "shown over a colour"} (${shape}, ${mode})`, async ({
                page,
            }) => {
                test.setTimeout(1_800_000);
                const scores: Score[] = [];
                for (const [index, ids] of sections.entries()) {
                    const tag = `${shape}-${mode}-${index}`;
                    const tiles = await pagePictures(page, `view=templates&shape=${shape}&mode=${mode}&ids=${ids.join(",")}`, tag);
                    expect(tiles).toHaveLength(ids.length * (mode === "full" ? 3 : 1));
                    scores.push(...(await compareAll(tiles, tag, ground)));
                }
                report(`templates, ${shape}, ${mode}`, scores);
                expect(below(scores)).toEqual([]);
            });

    for (const shape of shapes)
        test(`the gallery's custom scenes at three moments (${shape})`, async ({ page }) => {
            test.setTimeout(900_000);
            const tiles = await pagePictures(page, `view=scenes&shape=${shape}`, `scenes-${shape}`);
            const scores = await compareAll(tiles, `scenes-${shape}`, ground);
            report(`custom scenes, ${shape}`, scores);
            expect(below(scores)).toEqual([]);
        });

    // The chapter title, the lower third and a chart, in the sample's Chinese and in English.
    const samples = [
        ["title", "zh", {}],
        ["title", "en", { text: "Step one: import footage", subtitle: "Where the story starts" }],
        ["lower-third", "zh", {}],
        ["lower-third", "en", { text: "Ada Lin", subtitle: "Product designer, Vantrel" }],
        ["bar-chart", "zh", {}],
        ["bar-chart", "en", { text: "Sales by region", items: ["North", "South", "East", "West"].map((label, i) => ({ label, value: 120 + 60 * i })) }],
    ] as const;
    for (const shape of shapes)
        test(`three templates side by side with the renderer's frames, in Chinese and English (${shape})`, async ({ page }) => {
            test.setTimeout(600_000);
            const scores: Score[] = [];
            for (const [id, language, patch] of samples) {
                const tag = `sample-${shape}-${id}-${language}`;
                const [tile] = await pagePictures(
                    page,
                    `view=sample&shape=${shape}&mode=full&id=${id}&patch=${encodeURIComponent(JSON.stringify(patch))}`,
                    tag,
                );
                const png = await rendererPicture(tile, 0, tag);
                await sideBySide(tile, png, `renderer-agreement-${id}-${language}-${shape}.png`);
                scores.push({ tile: { ...tile, name: `${id} (${language})` }, ssim: await similarity(tile.picture, png, tile, ground) });
            }
            report(`side by side, ${shape}`, scores);
            expect(below(scores)).toEqual([]);
        });
});
