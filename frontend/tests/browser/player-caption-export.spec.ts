// The player's caption against the caption the real program burns into its
// export: the same timeline and captions in the fake shell's page and in the
// built program, whose composed frame at the same moment is captured.
import { mkdirSync, symlinkSync } from "node:fs";
import type { Page } from "@playwright/test";
import { join } from "node:path";
import { expect, mediaFolder, screenshotFolder, test } from "../support/fixtures";
import { captionLayout } from "../../src/model/caption-layout";
import { ProgramProject } from "../support/exported-frame";
import { ssimOver, sideBySide, type Region } from "../support/picture-similarity";
import { playerProjectId } from "../support/player-media";
import { playerAssets, playerProject } from "../support/player-project";
import { frameCall, openPlayer } from "../support/player-page";

const width = 1920;
const height = 1080;
const compareWidth = 640;
const compareHeight = (compareWidth * height) / width;
const greyFile = join(mediaFolder, playerProjectId, "preview/grey");
const greyAsset = { id: "grey", kind: "video", name: "Grey card", duration: 4, width, height, hasAudio: true, path: "/media/grey.mp4" };

const captions = [
    { id: "en", start: 0, end: 1, text: "Morning at the harbour, the boats come in", highlights: ["harbour", "boats"] },
    {
        id: "zh",
        start: 1,
        end: 2,
        text: "一天的工作从码头开始，渔船陆续靠岸，市场也热闹起来了，大家都在忙着卸货、整理渔网，准备下一次出海",
        highlights: ["码头", "下一次出海"],
    },
    { id: "mixed", start: 2, end: 3, text: "我们用 AI 剪辑：“What you see is what you export”", highlight: true },
];

// Measured 0.978 (en), 0.965 (zh) and 0.984 (mixed); the band with no
// caption drawn scores 0.67 to 0.79 and another caption's lines 0.68.
const leastSimilarity = 0.95;

const cases = [
    { locale: "en", caption: "en", at: 0.5 },
    { locale: "zh", caption: "zh", at: 1.5 },
    { locale: "zh", caption: "mixed", at: 2.5 },
] as const;

/** The same timeline for the page and the program: the grey card under the captions. */
function timeline(assetId: string) {
    return {
        width,
        height,
        fps: 30,
        tracks: [{ id: "v1", name: "V1", kind: "video", enabled: true, muted: false }],
        clips: [{ id: "card", assetId, trackId: "v1", at: 0, in: 0, out: 4, enabled: true, gain: 1, x: 0, y: 0, scale: 1, label: "card" }],
        captions,
    };
}

/** Widens or narrows the window until the player's canvas is `cssWidth` wide (the layout gives the stage a share of the width). */
async function fitCanvasTo(page: Page, cssWidth: number): Promise<void> {
    const canvas = page.getByTestId("player-canvas");
    let low = 1200;
    let high = 4000;
    for (let step = 0; step < 14; step += 1) {
        const viewport = Math.round((low + high) / 2);
        await page.setViewportSize({ width: viewport, height: 1200 });
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const shown = await canvas.evaluate((element) => element.getBoundingClientRect().width);
        if (shown === cssWidth) return;
        if (shown < cssWidth) low = viewport;
        else high = viewport;
    }
    throw new Error(`no window width gives a canvas ${cssWidth} px wide`);
}

/**
 * Moves the canvas by less than a device pixel, so that its pixels fall on
 * the screen's: the layout centres it at fractions of a pixel, and a
 * screenshot of a box between pixels is resampled.
 */
async function alignToDevicePixels(page: Page): Promise<void> {
    await page.getByTestId("player-canvas").evaluate((element: HTMLElement) => {
        const box = element.getBoundingClientRect();
        const ratio = window.devicePixelRatio;
        const nudge = (at: number) => Math.round(at * ratio) / ratio - at;
        element.style.translate = `${nudge(box.x)}px ${nudge(box.y)}px`;
    });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

let exported: ProgramProject | undefined;

/** The program's project, made once per worker: its frames are captured per case. */
function programProject(): ProgramProject {
    if (exported) return exported;
    const project = new ProgramProject();
    project.create("Caption check");
    // The import reads the kind from the file's name.
    const folder = join(mediaFolder, "program-import");
    mkdirSync(folder, { recursive: true });
    const named = join(folder, `grey-${process.pid}.mp4`);
    symlinkSync(greyFile, named);
    const asset = project.importFile(named);
    project.setTimeline(timeline(asset.id as string));
    exported = project;
    return project;
}

test.describe("player captions against the export", () => {
    // Two device pixels a CSS pixel: a canvas of half the timeline's size in
    // CSS pixels is drawn at the export's own pixel size.
    test.use({ viewport: { width: 1920, height: 1200 }, deviceScaleFactor: 2 });
    for (const { locale, caption, at } of cases) {
        test(`the "${caption}" caption sits and looks as the exported frame's (${locale})`, async ({ page, shell }) => {
            test.setTimeout(180_000);
            shell.projects = [{ ...playerProject([]), assets: [...playerAssets, greyAsset], timeline: timeline("grey") }];
            const player = await openPlayer(page, locale);
            await fitCanvasTo(page, width / 2);
            await alignToDevicePixels(page);
            await frameCall(page, "seekTo", at);
            const overlay = player.getByTestId("player-captions");
            await expect(overlay.locator("text").first()).toBeVisible();
            await page.evaluate(() => document.fonts.ready);
            await expect.poll(() => player.locator("video").evaluate((video: HTMLVideoElement) => !video.seeking && video.readyState >= 2)).toBe(true);

            // The caption's region: the band its lines may fill (nine tenths of
            // the width, centred), from the top of the first line's box to the
            // bottom of the last one's and half a font size beyond, as the page
            // lays them out.
            const band = await overlay.evaluate((svg) => {
                const boxes = [...svg.querySelectorAll("text")].map((text) => (text as SVGTextElement).getBBox());
                return { top: Math.min(...boxes.map((b) => b.y)), bottom: Math.max(...boxes.map((b) => b.y + b.height)) };
            });
            const scale = compareWidth / width;
            const pad = 0.5 * captionLayout(width, height).fontSize;
            const y = Math.max(0, Math.floor((band.top - pad) * scale));
            const region: Region = {
                x: Math.round(0.05 * compareWidth),
                y,
                width: Math.round(0.9 * compareWidth),
                height: Math.min(compareHeight, Math.ceil((band.bottom + pad) * scale)) - y,
            };

            const folder = join(screenshotFolder(), "player-caption-export");
            mkdirSync(folder, { recursive: true });
            const shown = join(folder, `${caption}-${locale}-player.png`);
            // The canvas's own box, at the export's pixel size.
            const canvasBox = await player.getByTestId("player-canvas").boundingBox();
            await page.screenshot({ path: shown, clip: canvasBox! });
            const frame = programProject().captureFrame(at);
            sideBySide(shown, frame, 540, join(folder, `${caption}-${locale}-player-and-export.png`));

            const similarity = ssimOver(shown, frame, compareWidth, compareHeight, region);
            console.log(`caption ${caption} (${locale}): SSIM ${similarity.toFixed(4)} over ${region.width} × ${region.height} at ${region.x}, ${region.y}`);
            // What is left between the two: Chromium hints the outlines vertically
            // and puts the baseline on a whole pixel, the SVG library does neither
            // (under half a pixel), and their anti-aliasing of thin strokes.
            expect(similarity).toBeGreaterThanOrEqual(leastSimilarity);
        });
    }
});
