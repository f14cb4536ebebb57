// Opening a project at the store's limits: the lanes build only the blocks
// of the fitted view, never the whole timeline at the stored zoom first.
import { expect, test } from "../support/fixtures";
import { largeProject } from "../support/large-project";

test("opening a 200-clip, 10,000-caption project builds only the blocks in sight", async ({ page, shell, snap }) => {
    shell.projects = [largeProject({ captions: 10_000, history: 5 })];
    await page.setViewportSize({ width: 1440, height: 1000 });
    await page.addInitScript(() => {
        localStorage.setItem("vantrel.locale", "en");
        // Zoomed in when last closed: a whole draw at this zoom is thousands of blocks.
        localStorage.setItem("vantrel.timelineZoom", "40");
        // Every caption block the page ever adds, counted from the first script on.
        const counted = { captions: 0 };
        (window as unknown as { __built: typeof counted }).__built = counted;
        new MutationObserver((changes) => {
            for (const change of changes)
                for (const node of change.addedNodes)
                    if (node instanceof Element)
                        counted.captions += (node.matches(".timeline-caption") ? 1 : 0) + node.querySelectorAll(".timeline-caption").length;
        }).observe(document, { childList: true, subtree: true });
    });
    await page.goto("/__fixtures__/frame.html");
    await expect(page.locator('.timeline-clip[data-clip-id="c0"]')).toBeVisible();
    await expect(page.locator(".timeline-caption").first()).toBeVisible();
    await snap("timeline-opening-large");
    const shown = await page.locator(".timeline-caption").count();
    const built = await page.evaluate(() => (window as unknown as { __built: { captions: number } }).__built.captions);
    // At 40 px a second the 600 s timeline would hold one block per pixel: 24,000 pixels' worth.
    expect(shown).toBeGreaterThan(0);
    expect(built, `${built} caption blocks built for ${shown} drawn`).toBeLessThanOrEqual(shown * 1.5);
});
