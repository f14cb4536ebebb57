// Opening the frame's test page in a language under a standing clock, for
// the browser tests of the frame's screens.
import type { Page } from "@playwright/test";
import { pauseClockAt } from "./paused-clock";

export const startTime = new Date("2026-01-05T10:00:00Z");

/** A project to have open, so that the project list stays closed over the frame. */
export const openProject = { id: "p1", name: "Trip", revision: 1, assets: [] };

/** Opens the frame in `locale`; the clock stands still from 1 s after `startTime`, so only the test moves the page's timers. */
export async function openFrame(page: Page, locale: "en" | "zh"): Promise<void> {
    await page.addInitScript((chosen) => localStorage.setItem("vantrel.locale", chosen), locale);
    await pauseClockAt(page, new Date(startTime.getTime() + 1000));
    await page.goto("/__fixtures__/frame.html");
}

/**
 * One call through the bridge and back: the page's calls reach the fake
 * backend in order, so every call the page made before this one has been
 * logged once it answers.
 */
export async function settle(page: Page): Promise<void> {
    await page.evaluate(() => window.caddrel?.updateStatus().catch(() => undefined));
}

/** Records the page events `name` in the page; `pageEvents` reads their details. */
export async function recordPageEvents(page: Page, name: string): Promise<void> {
    await page.evaluate((event) => {
        const seen: unknown[] = [];
        (window as unknown as Record<string, unknown>)[`__events:${event}`] = seen;
        window.addEventListener(event, (received) => seen.push((received as CustomEvent).detail ?? null));
    }, name);
}

export function pageEvents(page: Page, name: string): Promise<unknown[]> {
    return page.evaluate((event) => (window as unknown as Record<string, unknown[]>)[`__events:${event}`] ?? [], name);
}
