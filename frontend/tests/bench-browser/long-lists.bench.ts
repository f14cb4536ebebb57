// The bin's long lists at the store's sizes: the transcript tab with 10,000
// captions and the media tab with 2,000 assets. For each: the time from the
// click on its tab (or the page's start) to the first row, the time to
// scroll it from end to end a view at a time with the frame intervals on
// the way, and the frame intervals while the timeline plays beside it; the
// intervals as a ratio to a bare requestAnimationFrame loop in the same page
// just before.
import { loadavg } from "node:os";
import type { Page } from "@playwright/test";
import { test } from "../support/fixtures";
import { longTranscriptProject, manyAssetsProject } from "../support/long-lists";
import { startFrames, stopFrames, type FrameFigures } from "./frame-intervals";

const ratio = (during: FrameFigures, bare: FrameFigures) =>
    `median ${(during.median / bare.median).toFixed(2)}× p95 ${(during.p95 / bare.p95).toFixed(2)}× (${during.median.toFixed(1)}/${during.p95.toFixed(1)} ms, bare ${bare.median.toFixed(1)}/${bare.p95.toFixed(1)} ms, ${during.frames} frames)`;

async function bareFrames(page: Page): Promise<FrameFigures> {
    await startFrames(page);
    await page.waitForTimeout(2000);
    return await stopFrames(page);
}

/** Scrolls the bin's content a view at a time, one step a frame, to the end; answers the milliseconds it took. */
function scrollEndToEnd(page: Page): Promise<number> {
    return page.locator(".media-bin__content").evaluate(
        (content) =>
            new Promise<number>((done) => {
                const began = performance.now();
                content.scrollTop = 0;
                const step = () => {
                    const end = content.scrollHeight - content.clientHeight;
                    if (content.scrollTop >= end - 1) return done(performance.now() - began);
                    content.scrollTop = Math.min(end, content.scrollTop + content.clientHeight);
                    requestAnimationFrame(step);
                };
                requestAnimationFrame(step);
            }),
    );
}

async function measureList(page: Page, title: string, opened: number) {
    await page.waitForTimeout(1000);
    const lines = [`${title}: first row ${opened} ms after the click`];
    const bare = await bareFrames(page);
    await startFrames(page);
    const scrolled = await scrollEndToEnd(page);
    const scrolling = await stopFrames(page);
    lines.push(`  scrolled end to end in ${scrolled.toFixed(0)} ms; frames ${ratio(scrolling, bare)}`);

    await page.locator(".media-bin__content").evaluate((content) => (content.scrollTop = content.scrollHeight / 2));
    await page.waitForTimeout(500);
    const bareBeforePlaying = await bareFrames(page);
    await page.getByRole("button", { name: "Play", exact: true }).click();
    await startFrames(page);
    // Within the shorter timeline's four seconds, where play stops on its own.
    await page.waitForTimeout(3000);
    const playing = await stopFrames(page);
    const pause = page.getByRole("button", { name: "Pause", exact: true });
    if (await pause.isVisible()) await pause.click();
    lines.push(`  playing: frames ${ratio(playing, bareBeforePlaying)}`);
    lines.push(
        `  load average ${loadavg()
            .map((value) => value.toFixed(2))
            .join(" ")}`,
    );
    console.log(lines.join("\n"));
}

async function openFrame(page: Page) {
    await page.setViewportSize({ width: 1440, height: 1000 });
    await page.addInitScript(() => localStorage.setItem("vantrel.locale", "en"));
    await page.goto("/__fixtures__/frame.html");
}

test("the transcript tab with 10,000 captions", async ({ page, shell }) => {
    shell.projects = [longTranscriptProject()];
    await openFrame(page);
    await page.locator(".asset-tile").first().waitFor();
    await page.waitForTimeout(1500);
    const clicked = Date.now();
    await page.getByRole("tab", { name: "Transcript" }).click();
    await page.locator(".caption-row").first().waitFor();
    await measureList(page, "transcript, 10,000 captions", Date.now() - clicked);
});

test("the media tab with 2,000 assets", async ({ page, shell }) => {
    const project = manyAssetsProject();
    shell.projects = [project];
    await openFrame(page);
    await page.locator(".asset-tile").first().waitFor();
    await page.waitForTimeout(1500);
    // Opened again from another tab, as a person comes back to it.
    await page.getByRole("tab", { name: "Transcript" }).click();
    await page.waitForTimeout(500);
    const clicked = Date.now();
    await page.getByRole("tab", { name: "My media" }).click();
    await page.locator(".asset-tile").first().waitFor();
    await measureList(page, "media, 2,000 assets", Date.now() - clicked);
});
