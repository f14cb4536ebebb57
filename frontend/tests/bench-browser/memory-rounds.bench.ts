// The page's memory over rounds of work on the 200-clip, 2,000-caption
// project: its size after opening, then after every 5 of 20 rounds of
// dragging a clip, scrubbing the playhead across the timeline and playing
// 2 s, each reading taken after a full garbage collection: the JS heap, the
// renderer process's resident size, and the document's nodes, listeners and
// media elements. Besides, the drag's frame figures with the page-side input
// that the real window's benchmark uses, for comparing the two browsers.
import { readFileSync } from "node:fs";
import { loadavg } from "node:os";
import type { CDPSession, Page } from "@playwright/test";
import { mediaFolder, test } from "../support/fixtures";
import { makeLargeProjectMedia } from "../support/large-project-media";
import { installRounds, type FrameFigures } from "./frame-intervals";
import { openLargeProject } from "./large-project-page";

const mb = (bytes: number) => `${(bytes / 2 ** 20).toFixed(0)} MB`;

interface Reading {
    jsHeap: number;
    rss: number;
    nodes: number;
    listeners: number;
    media: number;
}

/** The page's size after a full collection. */
async function reading(page: Page, cdp: CDPSession, renderer: number): Promise<Reading> {
    await cdp.send("HeapProfiler.collectGarbage");
    await page.waitForTimeout(500);
    await cdp.send("HeapProfiler.collectGarbage");
    const { usedSize } = await cdp.send("Runtime.getHeapUsage");
    const counters = await cdp.send("Memory.getDOMCounters");
    const { media } = await page.evaluate(() => window.__vantrelRounds.pageSize());
    const status = readFileSync(`/proc/${renderer}/status`, "utf8");
    const rss = Number(/VmRSS:\s+(\d+) kB/.exec(status)?.[1] ?? 0) * 1024;
    return { jsHeap: usedSize, rss, nodes: counters.nodes, listeners: counters.jsEventListeners, media };
}

const describe = (label: string, { jsHeap, rss, nodes, listeners, media }: Reading) =>
    `${label}: JS heap ${mb(jsHeap)}, renderer ${mb(rss)}, ${nodes} nodes, ${listeners} listeners, ${media} media elements`;

const frames = ({ median, p95, frames: count }: FrameFigures) => `${median.toFixed(1)}/${p95.toFixed(1)} ms (${count} frames)`;

test("memory over 20 rounds of drag, scrub and play", async ({ page, shell, snap }) => {
    makeLargeProjectMedia(mediaFolder, "big");
    await openLargeProject(page, shell, 2000);
    await installRounds(page);
    await page.waitForTimeout(1500);
    const cdp = await page.context().newCDPSession(page);
    const browserCdp = await page.context().browser()!.newBrowserCDPSession();
    const { processInfo } = await browserCdp.send("SystemInfo.getProcessInfo");
    // The browser keeps spare renderers beside the page's: the page's is the
    // one that has worked, opening the project.
    const renderer = processInfo.filter((info) => info.type === "renderer").sort((a, b) => b.cpuTime - a.cpuTime)[0]!.id;

    const opened = await reading(page, cdp, renderer);
    const lines = [describe("after opening", opened)];
    console.log(lines[0]);
    await snap("bench/rounds-before");
    let last = opened;
    for (let round = 1; round <= 20; round += 1) {
        const calls = shell.callsOf("setTimeline").length;
        // A different clip each round, on each of the four tracks in turn.
        await page.evaluate((clipId) => window.__vantrelRounds.round({ clipId, reach: 60 }), `c${round * 5}`);
        await test.expect.poll(() => shell.callsOf("setTimeline").length).toBe(calls + 1);
        if (round % 5 === 0) {
            last = await reading(page, cdp, renderer);
            lines.push(describe(`after ${round} rounds`, last));
            console.log(lines.at(-1));
        }
    }
    await snap("bench/rounds-after");
    lines.push(
        `  ratio after 20 rounds to after opening: renderer ${(last.rss / opened.rss).toFixed(2)}×, JS heap ${(last.jsHeap / opened.jsHeap).toFixed(2)}×`,
        `  load average ${loadavg()
            .map((value) => value.toFixed(2))
            .join(" ")}`,
    );
    console.log(lines.join("\n"));
});

for (const captions of [2000, 10000]) {
    test(`page-side drag of a clip of 200 clips and ${captions} captions`, async ({ page, shell }) => {
        await openLargeProject(page, shell, captions);
        await installRounds(page);
        await page.waitForTimeout(1500);
        const { bare, during } = await page.evaluate(() => window.__vantrelRounds.measureDrag({ clipId: "c5", reach: 60 }));
        console.log(
            `200 clips, ${captions} captions, page-side drag: p95 ${(during.p95 / bare.p95).toFixed(2)}× median ${(during.median / bare.median).toFixed(2)}× ` +
                `(drag ${frames(during)}, bare ${frames(bare)}); load average ${loadavg()[0]!.toFixed(2)}`,
        );
    });
}
