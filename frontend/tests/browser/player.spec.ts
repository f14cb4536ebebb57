import type { Page } from "@playwright/test";
import { expect, test } from "../support/fixtures";
import { playerProject, type ClipSpec } from "../support/player-project";
import { frameCall, openPlayer } from "../support/player-page";

const threeTalkClips: ClipSpec[] = [
    { id: "c1", assetId: "talk", trackId: "v1", at: 0, in: 0, out: 2 },
    { id: "c2", assetId: "talk", trackId: "v1", at: 2, in: 4, out: 6 },
    { id: "c3", assetId: "talk", trackId: "v1", at: 4, in: 1, out: 3 },
];

/** The player's one continuous element comes to rest at `seconds` of its file. */
async function expectVideoAt(page: Page, selector: string, seconds: number) {
    await expect.poll(() => page.locator(selector).evaluate((video: HTMLVideoElement) => (video.seeking ? -1 : video.currentTime))).toBeCloseTo(seconds, 1);
}

test.describe("player", () => {
    test("plays a single-source timeline through one video element and coalesces twenty seeks in a frame", async ({ page, shell }) => {
        shell.projects = [playerProject(threeTalkClips)];
        const player = await openPlayer(page);
        const videos = player.locator("video");
        await expect(videos).toHaveCount(1);
        await expect(videos.first()).toHaveAttribute("src", /\/player-project\/preview\/talk$/);
        await player.getByRole("button", { name: "Play", exact: true }).click();
        // Into the second clip: still the one element, now at that clip's part of the file.
        await expect(player.locator(".player-clock")).toContainText(/^00:0[2-5]/, { timeout: 10_000 });
        await expect(videos).toHaveCount(1);
        await player.getByRole("button", { name: "Pause" }).click();

        await page.locator("video").evaluate((video: HTMLVideoElement) => {
            const seen = { seeks: 0 };
            (window as unknown as { __seeks: typeof seen }).__seeks = seen;
            video.addEventListener("seeking", () => (seen.seeks += 1));
        });
        await page.evaluate(() => {
            const seekTo = window.__frame?.seekTo as (time: number) => void;
            for (let index = 0; index < 20; index += 1) seekTo(0.25 * index);
            seekTo(5);
        });
        // 5 s is 1 s into the third clip, whose part of the file starts at 1 s.
        await expectVideoAt(page, "video", 2);
        const seeks = await page.evaluate(() => (window as unknown as { __seeks: { seeks: number } }).__seeks.seeks);
        expect(seeks).toBeLessThan(5);
        await expect(videos).toHaveCount(1);
    });

    test("gives each asset of a two-asset timeline its own layer, faded by its fade times", async ({ page, shell }) => {
        shell.projects = [
            playerProject([
                { id: "base", assetId: "talk", trackId: "v1", at: 0, in: 0, out: 5 },
                { id: "over", assetId: "broll", trackId: "v2", at: 1, in: 0, out: 3, fadeIn: 1, fadeOut: 1, scale: 0.5, x: 0.1, y: -0.1 },
            ]),
        ];
        const player = await openPlayer(page);
        await frameCall(page, "seekTo", 1.5);
        const over = player.locator('video[data-clip-id="over"]');
        await expect(player.locator("video")).toHaveCount(2);
        for (const [time, opacity] of [
            [1.5, 0.5],
            [2.5, 1],
            [3.6, 0.4],
        ]) {
            await frameCall(page, "seekTo", time);
            await expect.poll(() => over.evaluate((video) => Number(getComputedStyle(video).opacity))).toBeCloseTo(opacity, 2);
        }
        // Scaled about the centre and moved: left = (0.25 + 0.1) of the canvas, top = (0.25 − 0.1).
        const [canvas, layer] = await Promise.all([player.getByTestId("player-canvas").boundingBox(), over.boundingBox()]);
        expect(layer!.x - canvas!.x).toBeCloseTo(canvas!.width * 0.35, 0);
        expect(layer!.y - canvas!.y).toBeCloseTo(canvas!.height * 0.15, 0);
        expect(layer!.width).toBeCloseTo(canvas!.width * 0.5, 0);
    });

    test("marks a caption's highlight phrases longest first at the earliest place, as the export does", async ({ page, shell }) => {
        const captions = [
            { id: "k1", start: 0, end: 3, text: "the cathedral cat sat", highlights: ["cat", "cathedral", "dog"] },
            { id: "k2", start: 3, end: 6, text: "Whole line stands out", highlight: true },
        ];
        shell.projects = [playerProject(threeTalkClips, { captions })];
        const player = await openPlayer(page);
        await frameCall(page, "seekTo", 1);
        const caption = player.locator(".player-caption");
        await expect(caption).toHaveText("the cathedral cat sat");
        await expect(caption.locator("tspan[data-emphasised]")).toHaveText(["cathedral", "cat"]);
        await expect(caption.locator("tspan[data-emphasised]").first()).toHaveAttribute("fill", "#d4f54a");
        await frameCall(page, "seekTo", 4);
        await expect(caption.locator("tspan[data-emphasised]")).toHaveText(["Whole line stands out"]);
    });

    test("shows the last frame with the playhead at the end and plays again from the start", async ({ page, shell }) => {
        shell.projects = [playerProject(threeTalkClips)];
        const player = await openPlayer(page);
        await frameCall(page, "seekTo", 6);
        await expect(player.locator(".player-clock")).toHaveText("00:06.0 / 00:06.0");
        // The last frame of the third clip: 1 s in, 2 s long, one 30th before its end.
        await expectVideoAt(page, "video", 3 - 1 / 30);
        await expect(player.locator("video")).toBeVisible();
        await player.getByRole("button", { name: "Play", exact: true }).click();
        await expect(player.locator(".player-clock")).toContainText(/^00:0[0-1]/);
    });

    test("shows one picture of a single-clip timeline after a reload, a seek and a preview, and back", async ({ page, shell, snap }) => {
        shell.projects = [playerProject([{ id: "only", assetId: "pier", trackId: "v1", at: 0, in: 0, out: 4 }])];
        const player = await openPlayer(page);
        // Every picture element of the canvas that can be seen: shown, visible, not transparent, with a size.
        const shownPictures = () =>
            player.getByTestId("player-canvas").evaluate((canvas) =>
                [...canvas.querySelectorAll("video, canvas, img, svg")]
                    .filter((element) => {
                        const style = getComputedStyle(element);
                        const box = element.getBoundingClientRect();
                        return style.display !== "none" && style.visibility !== "hidden" && Number(style.opacity) > 0 && box.width > 0 && box.height > 0;
                    })
                    .map((element) => `${element.tagName.toLowerCase()}${element.classList.contains("player-still") ? ".still" : ""}`),
            );
        const expectOnePicture = async (step: string) => {
            await expect.poll(shownPictures, { message: step }).toEqual(["video"]);
            // Still one a moment later: nothing left behind by a seek that ended.
            await page.waitForTimeout(300);
            expect(await shownPictures(), step).toEqual(["video"]);
        };
        await expectVideoAt(page, "video", 0);
        await expectOnePicture("opened");
        await page.reload();
        await expect(player).toBeVisible();
        await expectVideoAt(page, "video", 0);
        await expectOnePicture("reloaded");
        await frameCall(page, "seekTo", 2);
        await expectVideoAt(page, "video", 2);
        await expectOnePicture("seeked");
        await page.getByRole("button", { name: "Preview Pier at noon" }).click();
        await expect(player.getByRole("button", { name: "Pause" })).toBeVisible();
        await expect(player.locator(".player-clock")).toContainText(/^00:0[1-3]/);
        await expectOnePicture("previewing");
        await player.getByRole("button", { name: "Pause" }).click();
        await expectOnePicture("preview paused");
        await snap("player-one-picture-preview");
        await frameCall(page, "seekTo", 1);
        await expectVideoAt(page, "video", 1);
        await expectOnePicture("back on the timeline");
    });

    test("Space pauses a preview started from the bin and plays it on, however the tile keeps the focus", async ({ page, shell }) => {
        shell.projects = [playerProject([{ id: "only", assetId: "pier", trackId: "v1", at: 0, in: 0, out: 4 }])];
        const player = await openPlayer(page);
        const tileButton = page.getByRole("button", { name: "Preview Interview take" });
        await tileButton.click();
        await expect(player.getByRole("button", { name: "Pause" })).toBeVisible();
        await expect(player.locator(".player-clock")).toContainText(/^00:0[1-7]/);
        await expect(tileButton).toBeFocused();
        await page.keyboard.press("Space");
        await expect(player.getByRole("button", { name: "Play", exact: true })).toBeVisible();
        const paused = await player.locator(".player-clock").textContent();
        expect(paused).toMatch(/^00:0[1-7]/);
        await page.waitForTimeout(300);
        await expect(player.locator(".player-clock")).toHaveText(paused!);
        await page.keyboard.press("Space");
        await expect(player.getByRole("button", { name: "Pause" })).toBeVisible();
        await expect(player.locator(".player-clock")).not.toHaveText(paused!);
        await expect(player.locator(".player-clock")).not.toContainText(/^00:00/);
    });

    for (const locale of ["en", "zh"] as const) {
        test(`keeps a paused frame's middle clear and offers play while the pointer is on the picture, in ${locale}`, async ({ page, shell, snap }) => {
            shell.projects = [playerProject([{ id: "mg", assetId: "title", trackId: "mg1", at: 0, in: 0, out: 6 }])];
            const player = await openPlayer(page, locale);
            await frameCall(page, "seekTo", 3);
            await expect(player.locator('[data-clip-id="mg"] svg')).toBeVisible();
            await page.mouse.move(5, 5);
            const pill = player.locator(".player-play-overlay");
            await expect(pill).toHaveText(locale === "en" ? "Play preview" : "播放预览");
            await snap(`player-paused-title-${locale}`);
            await expect.poll(() => pill.evaluate((element) => Number(getComputedStyle(element).opacity))).toBe(0);
            const canvas = (await player.getByTestId("player-canvas").boundingBox())!;
            await page.mouse.move(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
            await expect.poll(() => pill.evaluate((element) => Number(getComputedStyle(element).opacity))).toBe(1);
            const box = (await pill.boundingBox())!;
            expect(box.y, "the hint sits at the picture's lower edge, clear of the middle").toBeGreaterThan(canvas.y + canvas.height * 0.7);
            await snap(`player-paused-hover-${locale}`);
        });

        test(`stops on media it cannot play and offers a compatible preview in ${locale}`, async ({ page, shell, snap }) => {
            shell.projects = [playerProject([{ id: "bad", assetId: "broken", trackId: "v1", at: 0, in: 0, out: 4 }])];
            // The frame's own preview pass fails; the strip's request, later, succeeds.
            let preparable = false;
            shell.handle("prepareAssetPreview", () => {
                if (!preparable) throw new Error("无法读取素材时长");
                return null;
            });
            const player = await openPlayer(page, locale);
            const strip = player.getByRole("status");
            await expect(strip).toContainText(locale === "en" ? "Can't preview right now: Damaged card 07" : "暂时无法预览：Damaged card 07");
            await snap(`player-media-error-${locale}`);
            preparable = true;
            const before = shell.callsOf("prepareAssetPreview").length;
            await strip.getByRole("button", { name: locale === "en" ? "Make a compatible preview" : "生成兼容预览" }).click();
            await expect.poll(() => shell.callsOf("prepareAssetPreview").length).toBe(before + 1);
            await expect(player.locator("video")).toHaveAttribute("src", /\/preview\/broken\?gen=1$/);
        });

        test(`shows a caption over a motion-graphics layer, and the transcript with its stale note, in ${locale}`, async ({ page, shell, snap }) => {
            const captions = [
                { id: "k1", start: 0, end: 3, text: "Morning at the harbour, the boats come in", highlights: ["harbour"] },
                { id: "k2", start: 3, end: 6, text: "一天的工作从码头开始", highlights: ["码头"] },
            ];
            shell.projects = [
                playerProject(
                    [
                        { id: "base", assetId: "talk", trackId: "v1", at: 0, in: 0, out: 6 },
                        { id: "mg", assetId: "title", trackId: "mg1", at: 0, in: 0, out: 6 },
                    ],
                    { captions },
                ),
            ];
            const player = await openPlayer(page, locale);
            await frameCall(page, "seekTo", 1.5);
            await expect(player.locator(".player-caption tspan[data-emphasised]")).toHaveText(["harbour"]);
            await expect(player.locator('[data-clip-id="mg"] svg')).toBeVisible();
            await expectVideoAt(page, "video", 1.5);
            await snap(`player-caption-motion-${locale}`);
            await page.getByRole("tab", { name: locale === "en" ? "Transcript" : "文字稿" }).click();
            await expect(page.locator(".transcript-note--stale")).toBeVisible();
            await snap(`transcript-captions-stale-${locale}`);
        });
    }
});
