import type { Locator, Page } from "@playwright/test";
import { expect, test } from "../support/fixtures";
import type { FakeShell } from "../support/fake-shell";
import { servePictures } from "../support/media-pictures";

const assets = [
    { id: "vid", kind: "video", name: "Interview", duration: 60 },
    { id: "snd", kind: "audio", name: "Music", duration: 20 },
    { id: "pic", kind: "image", name: "Logo" },
];
const track = (id: string, name: string, kind: "video" | "audio") => ({ id, name, kind, enabled: true, muted: false });
const clip = (id: string, trackId: string, assetId: string, label: string, at: number, length: number, sourceIn = 0) => ({
    id,
    assetId,
    trackId,
    label,
    at,
    in: sourceIn,
    out: sourceIn + length,
    enabled: true,
    gain: 1,
    x: 0,
    y: 0,
    scale: 1,
});
const timeline = {
    width: 1920,
    height: 1080,
    fps: 30,
    tracks: [track("v1", "V1", "video"), track("v2", "V2", "video"), track("a1", "A1", "audio")],
    clips: [
        clip("c1", "v1", "vid", "Opening", 0, 4),
        clip("c2", "v1", "vid", "Answer", 4, 3, 10),
        clip("p1", "v2", "pic", "Logo", 2, 3),
        clip("s1", "a1", "snd", "Music", 0, 8, 2),
    ],
    captions: [
        { id: "k1", start: 0.5, end: 2, text: "Hello there" },
        { id: "k2", start: 4.5, end: 6, text: "Second answer" },
    ],
};
const project = (revision: number, name = "Trip", value: unknown = timeline) => ({ id: "p1", name, revision, assets, timeline: value, history: [{}] });

/** Opens the frame on the project, with the backend answering setTimeline with the sent timeline. */
async function openTimeline(page: Page, shell: FakeShell, locale: "en" | "zh") {
    await servePictures(page, "thumbnail", { vid: "bars", pic: "gradient" });
    await servePictures(page, "waveform", { snd: "voice" });
    let revision = 6;
    shell.projects = [project(revision)];
    shell.handle("setTimeline", (args) => {
        revision += 1;
        shell.projects = [project(revision, "Trip", args.timeline)];
        return shell.projects[0];
    });
    await page.setViewportSize({ width: 1440, height: 1000 });
    await page.addInitScript((chosen) => {
        localStorage.setItem("vantrel.locale", chosen);
        localStorage.setItem("vantrel.layouts.v1", JSON.stringify({ edit: { upper: 38, timeline: 62 } }));
    }, locale);
    await page.goto("/__fixtures__/frame.html");
    await expect(clipBlock(page, "Opening")).toBeVisible();
}

const clipBlock = (page: Page, label: string) => page.locator(`.timeline-clip[data-clip-id]`, { has: page.getByText(label, { exact: true }) });

/** The pixels per second the lanes are drawn at: a clip's width over its length. */
async function pixelsPerSecond(block: Locator, length: number): Promise<number> {
    const box = (await block.boundingBox())!;
    return box.width / length;
}

async function dragBy(page: Page, block: Locator, dx: number, dy = 0, during?: () => Promise<void>) {
    const box = (await block.boundingBox())!;
    const [x, y] = [box.x + box.width / 2, box.y + 12];
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + dx / 2, y + dy / 2, { steps: 4 });
    await page.mouse.move(x + dx, y + dy, { steps: 4 });
    await during?.();
    await page.mouse.up();
}

const sentTimeline = (shell: FakeShell, index = 0) => shell.callsOf("setTimeline")[index] as { timeline: typeof timeline; reason: string };

test.describe("timeline editor", () => {
    for (const locale of ["en", "zh"] as const)
        test(`a project opened with an empty timeline is fitted to the pane when its first clips arrive, in ${locale}`, async ({ page, shell, snap }) => {
            await servePictures(page, "thumbnail", { vid: "bars", pic: "gradient" });
            const empty = { ...timeline, tracks: [], clips: [], captions: [] };
            shell.projects = [project(6, "Trip", empty)];
            shell.handle("setTimeline", (args) => {
                shell.projects = [project(7, "Trip", args.timeline)];
                return shell.projects[0];
            });
            await page.setViewportSize({ width: 1440, height: 1000 });
            await page.addInitScript((chosen) => localStorage.setItem("vantrel.locale", chosen), locale);
            await page.goto("/__fixtures__/frame.html");
            await expect(page.locator(".timeline")).toBeVisible();
            await page.locator('.asset-tile[data-asset-id="pic"] .asset-tile__add').click({ force: true });
            const logo = clipBlock(page, "Logo");
            await expect(logo).toBeVisible();
            await snap(`timeline-first-clips-${locale}`);
            // A 5 s picture across most of the lanes, not 12 px a second.
            const view = await page.locator(".timeline-scroller").evaluate((element) => element.clientWidth);
            await expect.poll(async () => (await logo.boundingBox())!.width).toBeGreaterThan(view * 0.6);
        });

    test("dragging a clip onto the next one sends one setTimeline that pushes the next one right", async ({ page, shell }) => {
        await openTimeline(page, shell, "en");
        const opening = clipBlock(page, "Opening");
        const zoom = await pixelsPerSecond(opening, 4);
        await dragBy(page, opening, 2 * zoom);
        await expect.poll(() => shell.callsOf("setTimeline").length).toBe(1);
        const { timeline: sent, reason } = sentTimeline(shell);
        expect(reason).toBe("移动片段");
        expect(sent.clips.map((item) => [item.id, item.trackId, item.at])).toEqual([
            ["c1", "v1", 2],
            ["c2", "v1", 6],
            ["p1", "v2", 2],
            ["s1", "a1", 0],
        ]);
        // The captions over the moved clips follow them.
        expect(sent.captions.map((item) => [item.id, item.start])).toEqual([
            ["k1", 2.5],
            ["k2", 6.5],
        ]);
        await expect(page.getByRole("status").filter({ hasText: "…" })).toHaveCount(0);
        expect(shell.callsOf("setTimeline")).toHaveLength(1);
    });

    test("a committed move stays on screen until the answer, and goes back when the commit fails", async ({ page, shell }) => {
        await openTimeline(page, shell, "en");
        let answer: (value: unknown) => void = () => undefined;
        shell.handle("setTimeline", () => new Promise((resolve) => (answer = resolve)));
        const opening = clipBlock(page, "Opening");
        const lanes = (await page.locator(".timeline-ruler").boundingBox())!.x;
        const zoom = await pixelsPerSecond(opening, 4);
        await dragBy(page, opening, 2 * zoom);
        await expect.poll(() => shell.callsOf("setTimeline").length).toBe(1);
        await expect.poll(async () => Math.round(((await opening.boundingBox())!.x - lanes) / zoom)).toBe(2);
        answer(Promise.reject("项目已被其他操作更新，请刷新后重试"));
        await expect(page.getByRole("alert")).toContainText("Another operation updated the project");
        await expect.poll(async () => Math.round(((await opening.boundingBox())!.x - lanes) / zoom)).toBe(0);
    });

    test("Ctrl with the wheel zooms about the pointer; the slider's top counts frames", async ({ page, shell }) => {
        await openTimeline(page, shell, "en");
        const answer = clipBlock(page, "Answer");
        const before = (await answer.boundingBox())!;
        // The pointer on the answer's start keeps it there while the zoom grows.
        await page.mouse.move(before.x + 1, before.y + 20);
        await page.keyboard.down("Control");
        await page.mouse.wheel(0, -100);
        await page.keyboard.up("Control");
        await expect.poll(async () => (await answer.boundingBox())!.width).toBeGreaterThan(before.width * 2);
        expect(Math.abs((await answer.boundingBox())!.x - before.x)).toBeLessThan(2);
        expect(await page.evaluate(() => Number(localStorage.getItem("vantrel.timelineZoom")))).toBeCloseTo((before.width / 3) * Math.exp(0.8), 0);

        const slider = page.getByRole("slider", { name: "Timeline zoom" });
        await slider.fill("100");
        await expect(slider).toHaveAttribute("aria-valuetext", "每帧 80 像素");
        await expect(page.locator(".timeline-tick__label").first()).toHaveText(/^(\d\df|\d\d:\d\d)$/);
        await slider.fill("0");
        await expect(slider).toHaveAttribute("aria-valuetext", "每秒 0 像素");
    });

    test("Esc during a drag drops it; H held or the middle button pans the lanes", async ({ page, shell }) => {
        await openTimeline(page, shell, "en");
        const opening = clipBlock(page, "Opening");
        const start = (await opening.boundingBox())!;
        await page.mouse.move(start.x + start.width / 2, start.y + 12);
        await page.mouse.down();
        await page.mouse.move(start.x + start.width / 2 + 150, start.y + 12, { steps: 5 });
        await expect.poll(async () => (await opening.boundingBox())!.x).toBeGreaterThan(start.x + 100);
        await page.keyboard.press("Escape");
        await expect.poll(async () => (await opening.boundingBox())!.x).toBe(start.x);
        await page.mouse.up();
        expect(shell.callsOf("setTimeline")).toHaveLength(0);

        await page.getByRole("slider", { name: "Timeline zoom" }).fill("75");
        const scroller = page.locator(".timeline-scroller");
        const scrolled = () => scroller.evaluate((element) => element.scrollLeft);
        await scroller.evaluate((element) => (element.scrollLeft = 400));
        // The lanes scroll with the content; the pointer goes by the view's own edges.
        const view = (await scroller.boundingBox())!;
        const lane = { x: view.x, y: (await page.locator('[data-track-id="v2"]').boundingBox())!.y };
        await page.locator(".timeline").focus();
        await page.keyboard.down("h");
        await page.mouse.move(lane.x + 500, lane.y + 10);
        await page.mouse.down();
        await page.mouse.move(lane.x + 300, lane.y + 10, { steps: 4 });
        await page.mouse.up();
        await page.keyboard.up("h");
        await expect.poll(scrolled).toBe(600);
        await page.mouse.move(lane.x + 300, lane.y + 10);
        await page.mouse.down({ button: "middle" });
        await page.mouse.move(lane.x + 400, lane.y + 10, { steps: 4 });
        await page.mouse.up({ button: "middle" });
        await expect.poll(scrolled).toBe(500);
        // Neither pan was a marquee or a seek.
        await expect(page.locator(".timeline-marquee")).toHaveCount(0);
        expect(shell.callsOf("setTimeline")).toHaveLength(0);
    });

    test("a clip dragged onto the audio track stays on its own, onto another video track it moves there", async ({ page, shell }) => {
        await openTimeline(page, shell, "en");
        const answer = clipBlock(page, "Answer");
        const rowY = async (trackId: string) => {
            const lane = (await page.locator(`[data-track-id="${trackId}"]`).boundingBox())!;
            return lane.y + lane.height / 2;
        };
        const start = (await answer.boundingBox())!.y + 12;
        await dragBy(page, answer, 0, (await rowY("a1")) - start);
        await expect(page.locator(".busy-pill")).toHaveCount(0);
        expect(shell.callsOf("setTimeline")).toHaveLength(0);

        await dragBy(page, answer, 0, (await rowY("v2")) - start);
        await expect.poll(() => shell.callsOf("setTimeline").length).toBe(1);
        const { timeline: sent, reason } = sentTimeline(shell);
        expect(reason).toBe("移动片段");
        // The logo under it is pushed past its end.
        expect(sent.clips.map((item) => [item.id, item.trackId, item.at])).toEqual([
            ["c1", "v1", 0],
            ["c2", "v2", 4],
            ["p1", "v2", 7],
            ["s1", "a1", 0],
        ]);
    });

    test("an asset dragged from the bin onto a lane lands there at the time under the pointer", async ({ page, shell }) => {
        await openTimeline(page, shell, "en");
        const zoom = await pixelsPerSecond(clipBlock(page, "Opening"), 4);
        const lane = page.locator('[data-track-id="v2"]');
        // 7 s on the second video track is free; the answer's end (7 s) is within reach of the snap.
        await page.locator('.asset-tile[data-asset-id="vid"] .asset-tile__picture').dragTo(lane, { targetPosition: { x: 7 * zoom + 3, y: 20 } });
        await expect.poll(() => shell.callsOf("setTimeline").length).toBe(1);
        const { timeline: sent, reason } = sentTimeline(shell);
        expect(reason).toBe("添加素材到时间轴");
        expect(sent.clips.at(-1)).toMatchObject({ assetId: "vid", trackId: "v2", at: 7, in: 0, out: 60 });
    });

    test("Delete inside the track name's field edits the text and sends nothing", async ({ page, shell }) => {
        await openTimeline(page, shell, "en");
        await clipBlock(page, "Opening").click();
        await page.getByRole("button", { name: "V1", exact: true }).click();
        const field = page.getByRole("textbox", { name: "Track name" });
        await expect(field).toHaveValue("V1");
        await field.press("Home");
        await field.press("Delete");
        await expect(field).toHaveValue("1");
        await field.press("Backspace");
        await field.press("Escape");
        await expect(page.getByRole("button", { name: "V1", exact: true })).toBeVisible();
        expect(shell.callsOf("setTimeline")).toHaveLength(0);
        await expect(clipBlock(page, "Opening")).toBeVisible();
    });

    test("a drag during which the project changed is dropped with a hint", async ({ page, shell }) => {
        await openTimeline(page, shell, "zh");
        const opening = clipBlock(page, "Opening");
        const zoom = await pixelsPerSecond(opening, 4);
        await dragBy(page, opening, 2 * zoom, 0, async () => {
            shell.projects = [project(9, "Trip again")];
            await shell.emit("project-changed", { projectId: "p1" });
            await expect(page.getByRole("button", { name: "Trip again" })).toBeVisible();
        });
        await expect(page.locator(".timeline-hint")).toHaveText("项目已更新，本次拖动未保存，请重试");
        expect(shell.callsOf("setTimeline")).toHaveLength(0);
        const box = (await opening.boundingBox())!;
        const lanes = (await page.locator(".timeline-ruler").boundingBox())!;
        expect(Math.round(box.x - lanes.x)).toBe(0);
    });

    test("a marquee selects the clips and captions it crosses", async ({ page, shell }) => {
        await openTimeline(page, shell, "en");
        const opening = clipBlock(page, "Opening");
        const zoom = await pixelsPerSecond(opening, 4);
        const lane = (await page.locator('[data-track-id="v2"]').boundingBox())!;
        const captions = (await page.locator(".timeline-lane--captions").boundingBox())!;
        const left = (await page.locator(".timeline-ruler").boundingBox())!.x;
        await page.mouse.move(left + 6 * zoom, lane.y + lane.height / 2);
        await page.mouse.down();
        await page.mouse.move(left + 3 * zoom, captions.y + 10, { steps: 5 });
        await page.mouse.move(left + 1 * zoom, captions.y + captions.height / 2, { steps: 5 });
        await page.mouse.up();
        await expect(clipBlock(page, "Logo")).toHaveAttribute("aria-selected", "true");
        await expect(opening).toHaveAttribute("aria-selected", "false");
        await expect(page.locator(".timeline-caption.is-selected")).toHaveText(["Hello there", "Second answer"]);
        await page.keyboard.press("Delete");
        await expect.poll(() => shell.callsOf("setTimeline").length).toBe(1);
        const { timeline: sent, reason } = sentTimeline(shell);
        expect(reason).toBe("删除 3 个素材");
        // The picture's gap ends after the answer starts, so nothing moves.
        expect(sent.clips.map((item) => [item.id, item.at])).toEqual([
            ["c1", 0],
            ["c2", 4],
            ["s1", 0],
        ]);
        expect(sent.tracks.map((item) => item.id)).toEqual(["v1", "a1"]);
        expect(sent.captions).toEqual([]);
    });

    test("zoomed in, only the blocks near the view are drawn, and scrolling draws the others", async ({ page, shell }) => {
        await openTimeline(page, shell, "en");
        await page.getByRole("slider", { name: "Timeline zoom" }).fill("100");
        const scroller = page.locator(".timeline-scroller");
        // At 2400 px/s the answer (4 s) and the second caption (4.5 s) lie far to the right.
        await expect(clipBlock(page, "Answer")).toHaveCount(0);
        await expect(page.locator(".timeline-caption", { hasText: "Second answer" })).toHaveCount(0);
        await scroller.evaluate((element) => (element.scrollLeft = 4.2 * 2400));
        await expect(clipBlock(page, "Answer")).toBeVisible();
        await expect(page.locator(".timeline-caption", { hasText: "Second answer" })).toBeVisible();
    });

    test("Ctrl+B, Q, W, I and O act on the selected clip and the playhead", async ({ page, shell }) => {
        await openTimeline(page, shell, "en");
        const idle = () => expect(page.locator(".busy-pill")).toHaveCount(0);
        const answer = (index: number) => {
            const piece = sentTimeline(shell, index).timeline.clips.find((item) => item.id === "c2")!;
            return [piece.at, piece.in, piece.out].map((n) => Math.round(n * 1000) / 1000);
        };
        await clipBlock(page, "Answer").click();
        // The click seeks to the clip's start, 4 s; three times ten frames on is 5 s.
        for (let step = 0; step < 3; step += 1) await page.keyboard.press("Shift+ArrowRight");
        await page.keyboard.press("Control+b");
        await expect.poll(() => shell.callsOf("setTimeline").length).toBe(1);
        expect(sentTimeline(shell, 0).reason).toBe("分割片段");
        const pieces = sentTimeline(shell, 0).timeline.clips.filter((item) => item.trackId === "v1");
        expect(pieces.map((item) => [item.at, item.in, item.out])).toEqual([
            [0, 0, 4],
            [4, 10, 11],
            [5, 11, 13],
        ]);
        await idle();

        await page.keyboard.press("Shift+ArrowLeft");
        await page.keyboard.press("q");
        await expect.poll(() => shell.callsOf("setTimeline").length).toBe(2);
        expect(sentTimeline(shell, 1).reason).toBe("裁剪片段开头");
        expect(answer(1)).toEqual([4.667, 10.667, 11]);
        await idle();

        for (let step = 0; step < 3; step += 1) await page.keyboard.press("ArrowRight");
        await page.keyboard.press("w");
        await expect.poll(() => shell.callsOf("setTimeline").length).toBe(3);
        expect(sentTimeline(shell, 2).reason).toBe("裁剪片段结尾");
        expect(answer(2)).toEqual([4.667, 10.667, 10.767]);
        await idle();

        await page.keyboard.press("End");
        await page.keyboard.press("w");
        await expect(page.locator(".timeline-hint")).toHaveText("Move the playhead into the selected clip to trim it");

        await page.keyboard.press("Home");
        await page.keyboard.press("Shift+ArrowRight");
        await page.keyboard.press("i");
        await page.keyboard.press("End");
        await page.keyboard.press("o");
        await expect(page.locator(".timeline-range__times")).toHaveText("In 00:00.3 — out 00:08.0");
        await page.keyboard.press("Escape");
        await expect(page.locator(".timeline-range")).toHaveCount(0);
        await expect(page.locator(".timeline-hint")).toHaveText("");
        expect(shell.callsOf("setTimeline")).toHaveLength(3);
    });

    for (const locale of ["en", "zh"] as const) {
        test(`shows clips, waveforms, captions and a marked range in ${locale}, and the shortcuts`, async ({ page, shell, snap }) => {
            await openTimeline(page, shell, locale);
            await expect(page.locator(".timeline-clip__waveform")).toBeVisible();
            await clipBlock(page, "Answer").click();
            await page.keyboard.press("Home");
            await page.keyboard.press("Shift+ArrowRight");
            await page.keyboard.press("i");
            await page.keyboard.press("End");
            await page.keyboard.press("Shift+ArrowLeft");
            await page.keyboard.press("o");
            await expect(page.locator(".timeline-range")).toBeVisible();
            await snap(`timeline-${locale}`);
            await page.getByRole("button", { name: locale === "en" ? "Keyboard shortcuts" : "快捷键说明" }).click();
            const dialog = page.getByRole("dialog", { name: locale === "en" ? "Editing shortcuts" : "剪辑快捷键" });
            await expect(dialog.locator(".shortcuts__row")).toHaveCount(19);
            await snap(`timeline-shortcuts-${locale}`);
            await dialog.getByRole("button", { name: locale === "en" ? "Close keyboard shortcuts" : "关闭快捷键说明" }).click();
            await expect(dialog).toHaveCount(0);
        });
    }
});
