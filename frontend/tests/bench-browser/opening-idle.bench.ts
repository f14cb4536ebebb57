// Opening a 200-clip project with 2,000 and with 10,000 captions (from the
// navigation to the first clip and caption drawn, and the page's own
// main-thread work in that span), then the page's share of a core while
// nothing happens but the one-second poll: with that project open, and
// with the project list over ten such projects. The load average goes with
// the figures, which are read as ratios on a busy machine.
import { loadavg } from "node:os";
import type { CDPSession, Page } from "@playwright/test";
import { test } from "../support/fixtures";
import { largeProject } from "../support/large-project";

const idleSeconds = 20;

/** The renderer's main-thread work so far, in seconds (Chromium's own TaskDuration). */
async function taskSeconds(cdp: CDPSession): Promise<number> {
    const { metrics } = await cdp.send("Performance.getMetrics");
    return metrics.find((metric) => metric.name === "TaskDuration")?.value ?? Number.NaN;
}

async function idleShare(page: Page, cdp: CDPSession): Promise<string> {
    // The opening's garbage is collected first, so that it is not counted as idle work.
    await page.waitForTimeout(3000);
    const from = await taskSeconds(cdp);
    await page.waitForTimeout(idleSeconds * 1000);
    return `${((((await taskSeconds(cdp)) - from) / idleSeconds) * 100).toFixed(2)} % of a core`;
}

async function prepare(page: Page): Promise<CDPSession> {
    await page.setViewportSize({ width: 1440, height: 1000 });
    await page.addInitScript(() => {
        localStorage.setItem("vantrel.locale", "en");
        localStorage.setItem("vantrel.layouts.v1", JSON.stringify({ edit: { upper: 38, timeline: 62 } }));
    });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Performance.enable", { timeDomain: "threadTicks" });
    return cdp;
}

const load = () =>
    `load average ${loadavg()
        .map((value) => value.toFixed(2))
        .join(" ")}`;

for (const captions of [2000, 10000]) {
    test(`opening and idling with 200 clips and ${captions} captions`, async ({ page, shell }) => {
        shell.projects = [largeProject({ captions, history: 50 })];
        const cdp = await prepare(page);
        const before = await taskSeconds(cdp);
        const opening = Date.now();
        await page.goto("/__fixtures__/frame.html");
        await page.locator('.timeline-clip[data-clip-id="c0"]').waitFor({ timeout: 300_000 });
        await page.locator(".timeline-caption").first().waitFor();
        const opened = Date.now() - opening;
        const work = (await taskSeconds(cdp)) - before;
        const idle = await idleShare(page, cdp);
        console.log(
            `200 clips, ${captions} captions: opened in ${opened} ms (${(work * 1000).toFixed(0)} ms of main-thread work); idle with it open ${idle}; ${load()}`,
        );
    });
}

test("idling on the project list of ten 200-clip projects with full histories", async ({ page, shell }) => {
    shell.projects = Array.from({ length: 10 }, (_, index) => largeProject({ id: `p${index}`, captions: 2000, history: 50 }));
    const cdp = await prepare(page);
    await page.goto("/__fixtures__/frame.html");
    await page.locator('.timeline-clip[data-clip-id="c0"]').waitFor({ timeout: 300_000 });
    await page.locator(".top-bar").getByRole("button", { name: "Big" }).click();
    await page.getByRole("dialog").waitFor();
    const idle = await idleShare(page, cdp);
    console.log(`project list of 10 projects: idle ${idle}; ${load()}`);
});
