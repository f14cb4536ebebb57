// The browser tests' fixtures: the static server (one per worker), the fake
// shell installed in every page, and screenshots kept for a person to look at.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { test as base, type Page } from "@playwright/test";
import { harnessFolder } from "./build-harness";
import { FakeShell } from "./fake-shell";
import { makePlayerMedia } from "./player-media";
import { screenshotFolder } from "./screenshot-folder";
import { startStaticServer, type StaticServer } from "./static-server";

const frontend = join(dirname(fileURLToPath(import.meta.url)), "../..");
export const mediaFolder = join(frontend, ".cache/test-media");

/** A one-second clip made with FFmpeg's test sources, kept between runs. */
function makeMediaFixtures(): void {
    const clip = join(mediaFolder, "clip.mp4");
    if (existsSync(clip)) return;
    mkdirSync(mediaFolder, { recursive: true });
    const partial = `${clip}.${process.pid}.mp4`;
    execFileSync("ffmpeg", [
        "-v",
        "error",
        "-y",
        "-f",
        "lavfi",
        "-i",
        "testsrc=size=320x180:rate=25:duration=1",
        "-f",
        "lavfi",
        "-i",
        "sine=frequency=440:duration=1",
        "-c:v",
        "libx264",
        "-pix_fmt",
        "yuv420p",
        "-c:a",
        "aac",
        "-movflags",
        "+faststart",
        partial,
    ]);
    execFileSync("mv", [partial, clip]);
}

interface Fixtures {
    shell: FakeShell;
    snap: (name: string, page?: Page) => Promise<string>;
}

export const test = base.extend<Fixtures, { server: StaticServer }>({
    server: [
        // eslint-disable-next-line no-empty-pattern
        async ({}, use) => {
            makeMediaFixtures();
            makePlayerMedia(mediaFolder);
            const server = await startStaticServer({
                site: join(frontend, "dist"),
                fixtures: join(frontend, "tests/fixtures/pages"),
                media: mediaFolder,
                harness: harnessFolder,
            });
            await use(server);
            await server.close();
        },
        { scope: "worker" },
    ],
    baseURL: async ({ server }, use) => use(server.url),
    // Every page runs inside the fake shell, as the real page runs inside the desktop's.
    shell: [async ({ page, server }, use) => use(await FakeShell.install(page, { mediaBaseUrl: `${server.url}/media` })), { auto: true }],
    snap: async ({ page }, use) =>
        use(async (name, target = page) => {
            const path = join(screenshotFolder(), `${name}.png`);
            mkdirSync(dirname(path), { recursive: true });
            await target.screenshot({ path });
            return path;
        }),
});

export { expect } from "@playwright/test";
export { screenshotFolder };
