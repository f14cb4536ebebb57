// The browser benchmarks' page: the fake shell serving the large project and
// committing its timeline changes as the backend would, the frame page at
// a desktop's size in English with the timeline given most of the height.
import type { Page } from "@playwright/test";
import type { FakeShell } from "../support/fake-shell";
import { largeProject } from "../support/large-project";

/** Opens the 200-clip project with `captions` captions; answers the milliseconds until its clips and captions showed. */
export async function openLargeProject(page: Page, shell: FakeShell, captions: number): Promise<number> {
    let revision = 1;
    shell.projects = [largeProject({ captions, history: 50, revision })];
    shell.handle("setTimeline", (args) => {
        revision += 1;
        const next = { ...(shell.projects[0] as object), revision, timeline: args.timeline };
        shell.projects = [next];
        return next;
    });
    await page.setViewportSize({ width: 1440, height: 1000 });
    await page.addInitScript(() => {
        localStorage.setItem("vantrel.locale", "en");
        localStorage.setItem("vantrel.layouts.v1", JSON.stringify({ edit: { upper: 38, timeline: 62 } }));
    });
    const opening = Date.now();
    await page.goto("/__fixtures__/frame.html");
    await page.locator('.timeline-clip[data-clip-id="c0"]').waitFor();
    await page.locator(".timeline-caption").first().waitFor();
    return Date.now() - opening;
}
