// The bin's two long lists at the store's sizes: a project of 10,000
// captions whose texts run from a word to a paragraph, and one of a few
// thousand assets of every kind, some with an online source.
import type { Page } from "@playwright/test";
import { largeProject } from "./large-project";

const paragraph = "and then the boats come in past the harbour wall, one after another, while the gulls follow them ";

/** `largeProject` whose every seventh caption is a paragraph that wraps over several lines. */
export function longTranscriptProject(captions = 10_000) {
    const project = largeProject({ captions });
    project.timeline.captions = project.timeline.captions.map((caption, index) =>
        index % 7 === 3 ? { ...caption, text: `${caption.text} ${paragraph.repeat(1 + (index % 3))}`.trim() } : caption,
    );
    return project;
}

const kinds = ["video", "audio", "image"] as const;

export function manyAssetsProject(count = 2000) {
    const assets = Array.from({ length: count }, (_, index) => {
        const kind = kinds[index % 3]!;
        return {
            id: `a${index}`,
            kind,
            name: `Shot ${index}`,
            path: `/media/shot-${index}.${kind === "audio" ? "wav" : kind === "video" ? "mp4" : "png"}`,
            size: 1048576,
            ...(kind === "image" ? { width: 1280, height: 720 } : { duration: 4 + (index % 9) }),
            ...(index % 10 === 5 ? { source: { provider: "Openverse", author: `Author ${index}`, sourcePage: "https://example.org/s" } } : {}),
        };
    });
    const timeline = {
        width: 1920,
        height: 1080,
        fps: 30,
        tracks: [{ id: "v1", name: "V1", kind: "video", enabled: true, muted: false }],
        clips: [{ id: "c1", assetId: "a0", trackId: "v1", at: 0, in: 0, out: 4, enabled: true, gain: 1, x: 0, y: 0, scale: 1 }],
    };
    return { id: "many", name: "Many", revision: 2, assets, timeline };
}

/** The bin's scrolling content. */
export const binContent = (page: Page) => page.locator(".media-bin__content");

/** Scrolls the bin's content to `fraction` of its length and gives the page time to draw (the tests' clock holds animation frames back). */
export async function scrollBinTo(page: Page, fraction: number): Promise<void> {
    // Rows measured on the way change the length, as a person scrolling on would see.
    for (let tries = 0; tries < 5; tries += 1) {
        await binContent(page).evaluate((content, at) => {
            content.scrollTop = at * (content.scrollHeight - content.clientHeight);
        }, fraction);
        await page.waitForTimeout(200);
        const off = await binContent(page).evaluate(
            (content, at) => Math.abs(content.scrollTop - at * (content.scrollHeight - content.clientHeight)),
            fraction,
        );
        if (off < 1) return;
    }
}

/** The drawn rows' tops and bottoms in page pixels, in order. */
export function drawnRowBoxes(page: Page, rows: string) {
    return page.locator(rows).evaluateAll((elements) =>
        elements.map((element) => {
            const box = element.getBoundingClientRect();
            return { key: (element as HTMLElement).dataset.rowKey ?? "", top: box.top, bottom: box.bottom };
        }),
    );
}
