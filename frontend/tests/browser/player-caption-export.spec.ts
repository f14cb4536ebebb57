// The player's caption against the caption the real program burns into its
// export: the same timeline and captions in the fake shell's page and in the
// built program, whose composed frame at the same moment is captured.
import { mkdirSync, symlinkSync } from "node:fs";
import { join } from "node:path";
import { expect, mediaFolder, screenshotFolder, test } from "../support/fixtures";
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
    for (const { locale, caption, at } of cases) {
        test(`the "${caption}" caption sits and looks as the exported frame's (${locale})`, async ({ page, shell }) => {
            test.setTimeout(180_000);
            await page.setViewportSize({ width: 1920, height: 1080 });
            shell.projects = [{ ...playerProject([]), assets: [...playerAssets, greyAsset], timeline: timeline("grey") }];
            const player = await openPlayer(page, locale);
            await frameCall(page, "seekTo", at);
            const overlay = player.getByTestId("player-captions");
            await expect(overlay.locator("text").first()).toBeVisible();
            await page.evaluate(() => document.fonts.ready);
            await expect.poll(() => player.locator("video").evaluate((video: HTMLVideoElement) => !video.seeking && video.readyState >= 2)).toBe(true);

            // The caption's region in the timeline's units, from the page's own text boxes.
            const box = await overlay.evaluate((svg) => {
                const boxes = [...svg.querySelectorAll("text")].map((text) => (text as SVGTextElement).getBBox());
                const left = Math.min(...boxes.map((b) => b.x));
                const top = Math.min(...boxes.map((b) => b.y));
                return { left, top, right: Math.max(...boxes.map((b) => b.x + b.width)), bottom: Math.max(...boxes.map((b) => b.y + b.height)) };
            });
            const scale = compareWidth / width;
            const margin = 8;
            const x = Math.max(0, Math.floor(box.left * scale) - margin);
            const y = Math.max(0, Math.floor(box.top * scale) - margin);
            const region: Region = {
                x,
                y,
                width: Math.min(compareWidth, Math.ceil(box.right * scale) + margin) - x,
                height: Math.min(compareHeight, Math.ceil(box.bottom * scale) + margin) - y,
            };

            const folder = join(screenshotFolder(), "player-caption-export");
            mkdirSync(folder, { recursive: true });
            const shown = join(folder, `${caption}-${locale}-player.png`);
            await player.getByTestId("player-canvas").screenshot({ path: shown });
            const frame = programProject().captureFrame(at);
            sideBySide(shown, frame, 540, join(folder, `${caption}-${locale}-player-and-export.png`));

            const similarity = ssimOver(shown, frame, compareWidth, compareHeight, region);
            console.log(`caption ${caption} (${locale}): SSIM ${similarity.toFixed(4)} over ${region.width} × ${region.height} at ${region.x}, ${region.y}`);
            expect(similarity).toBeGreaterThanOrEqual(0.95);
        });
    }
});
