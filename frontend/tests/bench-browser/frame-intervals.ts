// The page side of the browser benchmarks (page-rounds.js, shared with the
// real window's benchmark) put into a page, and its frame recording called
// from the test.
import { readFileSync } from "node:fs";
import type { Page } from "@playwright/test";

const pageRounds = readFileSync(new URL("./page-rounds.js", import.meta.url), "utf8");

export interface FrameFigures {
    median: number;
    p95: number;
    frames: number;
    /** The slowest intervals as "milliseconds@frame", slowest first. */
    slowest: string;
}

/** What one round's steps answer, and what the page holds. */
export interface PageRounds {
    startFrames(): void;
    stopFrames(): FrameFigures;
    grabPoint(clipId: string): { x: number; y: number };
    zoomTo(position: number): Promise<void>;
    /** `split` gives the page's handling of a move and a frame's rendering, each as "median/p95" milliseconds. */
    measureDrag(options: {
        clipId: string;
        reach: number;
        bareMs?: number;
    }): Promise<{ bare: FrameFigures; during: FrameFigures; split: { handling: string; rendering: string } }>;
    round(options: { clipId: string; reach: number }): Promise<void>;
    pageSize(): { jsHeap: number | null; elements: number; media: number };
}

declare global {
    interface Window {
        __vantrelRounds: PageRounds;
    }
}

/** Installs the page's side once per document (again after a navigation). */
export function installRounds(page: Page): Promise<void> {
    return page.evaluate(pageRounds);
}

/** Starts recording the time of every animation frame. */
export async function startFrames(page: Page): Promise<void> {
    await installRounds(page);
    await page.evaluate(() => window.__vantrelRounds.startFrames());
}

/** Stops recording; answers the median and 95th percentile of the intervals between the frames, in milliseconds. */
export function stopFrames(page: Page): Promise<FrameFigures> {
    return page.evaluate(() => window.__vantrelRounds.stopFrames());
}
