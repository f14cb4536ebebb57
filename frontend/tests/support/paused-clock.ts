import type { Page } from "@playwright/test";

// The page's clock stands still at `at`: only runFor moves its timers. The
// fake clock starts a minute earlier and runs in real time until it is
// paused, so that a slow machine cannot carry it past `at` first.
export async function pauseClockAt(page: Page, at: Date): Promise<void> {
    await page.clock.install({ time: new Date(at.getTime() - 60_000) });
    await page.clock.pauseAt(at);
}
