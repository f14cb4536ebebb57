// Dragging a clip of a 200-clip project with 2,000 and with 10,000 captions,
// at the fitted zoom (every block in sight) and zoomed in: the median and
// 95th-percentile frame interval during the drag, as a ratio to a bare
// requestAnimationFrame loop in the same page just before, and the time the
// project takes to open. Screenshots before, during and after the drag go
// with the tests' screenshots.
import { loadavg } from "node:os";
import type { Page } from "@playwright/test";
import { test } from "../support/fixtures";
import { installRounds, startFrames, stopFrames, type FrameFigures } from "./frame-intervals";
import { openLargeProject } from "./large-project-page";

const ratio = (during: FrameFigures, bare: FrameFigures) =>
    `median ${(during.median / bare.median).toFixed(2)}× p95 ${(during.p95 / bare.p95).toFixed(2)}× (drag ${during.median.toFixed(1)}/${during.p95.toFixed(1)} ms, bare ${bare.median.toFixed(1)}/${bare.p95.toFixed(1)} ms, ${during.frames} frames; slowest ${during.slowest})`;

/** Presses on the clip, moves right and back twice, one pointer move at a time. */
async function dragAround(page: Page, clipId: string, reach: number, during?: () => Promise<void>) {
    await installRounds(page);
    const { x, y } = await page.evaluate((id) => window.__vantrelRounds.grabPoint(id), clipId);
    await page.mouse.move(x, y);
    await page.mouse.down();
    for (let round = 0; round < 2; round += 1) {
        for (let step = 1; step <= 30; step += 1) await page.mouse.move(x + (reach * step) / 30, y);
        if (round === 0) await during?.();
        for (let step = 29; step >= 10; step -= 1) await page.mouse.move(x + (reach * step) / 30, y);
    }
}

for (const captions of [2000, 10000]) {
    test(`dragging a clip of 200 clips and ${captions} captions`, async ({ page, shell, snap }) => {
        const opened = await openLargeProject(page, shell, captions);
        await page.waitForTimeout(1500);

        // Looked at, not measured: before, during and after a drag.
        await snap(`bench/timeline-${captions}-before`);
        await dragAround(page, "c1", 60, () => snap(`bench/timeline-${captions}-during`).then(() => undefined));
        await page.mouse.up();
        await test.expect.poll(() => shell.callsOf("setTimeline").length).toBe(1);
        await page.waitForTimeout(1500);
        await snap(`bench/timeline-${captions}-after`);

        // The page's own work while nothing happens but the one-second poll.
        const cdp = await page.context().newCDPSession(page);
        await cdp.send("Performance.enable");
        const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find((metric) => metric.name === "TaskDuration")!.value;
        const idleFrom = await busy();
        await page.waitForTimeout(10_000);
        const idleShare = (await busy()) - idleFrom;
        const heap = await page.evaluate(() => (performance as unknown as { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? 0);

        const lines = [
            `200 clips, ${captions} captions: opened in ${opened} ms; idle page ${((idleShare / 10) * 100).toFixed(2)} % of a core; JS heap ${(heap / 2 ** 20).toFixed(0)} MB`,
        ];
        for (const view of ["fitted", "zoomed in"] as const) {
            if (view === "zoomed in") {
                await page.getByRole("slider", { name: "Timeline zoom" }).fill("60");
                await page.waitForTimeout(500);
            }
            await startFrames(page);
            await page.waitForTimeout(2000);
            const bare = await stopFrames(page);
            const calls = shell.callsOf("setTimeline").length;
            await startFrames(page);
            await dragAround(page, "c5", view === "fitted" ? 60 : 240);
            const during = await stopFrames(page);
            await page.mouse.up();
            await test.expect.poll(() => shell.callsOf("setTimeline").length).toBe(calls + 1);
            await page.waitForTimeout(1500);
            lines.push(`  ${view}: ${ratio(during, bare)}`);
            console.log(lines.at(-1));
        }
        lines.push(
            `  load average ${loadavg()
                .map((value) => value.toFixed(2))
                .join(" ")}`,
        );
        console.log(lines.join("\n"));
    });
}
