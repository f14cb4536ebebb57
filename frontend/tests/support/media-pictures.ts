// Pictures that the backend's media server would send for a project's
// assets: thumbnails and waveforms made once with FFmpeg's test sources, and
// served to the page for the media URLs the tests' projects use.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, renameSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Page, Route } from "@playwright/test";

const folder = join(dirname(fileURLToPath(import.meta.url)), "../../.cache/test-pictures");

const sources = {
    bars: ["-f", "lavfi", "-i", "smptebars=size=320x180"],
    pattern: ["-f", "lavfi", "-i", "testsrc2=size=320x180"],
    gradient: ["-f", "lavfi", "-i", "gradients=size=320x180:seed=3"],
    waveform: ["-f", "lavfi", "-i", "sine=frequency=3:duration=2,volume=0.9", "-filter_complex", "showwavespic=s=320x60:colors=#D4F54A"],
    // A voice-like swell over 20 s, wide enough for a long clip.
    voice: ["-f", "lavfi", "-i", "aevalsrc=0.9*sin(2*PI*220*t)*abs(sin(PI*0.7*t)):s=8000:d=20", "-filter_complex", "showwavespic=s=1200x120:colors=#D4F54A"],
} as const;

export type PictureName = keyof typeof sources;

/** The PNG bytes of one picture, made on first use and kept between runs. */
export function picture(name: PictureName): Buffer {
    const path = join(folder, `${name}.png`);
    if (!existsSync(path)) {
        mkdirSync(folder, { recursive: true });
        const partial = `${path}.${process.pid}.png`;
        execFileSync("ffmpeg", ["-v", "error", "-y", ...sources[name], "-frames:v", "1", partial]);
        renameSync(partial, path);
    }
    return readFileSync(path);
}

/** Answers the page's requests for `kind` files of the project's assets with the pictures `byAsset` names; others get 404. */
export async function servePictures(page: Page, kind: "thumbnail" | "waveform", byAsset: Record<string, PictureName>, answer?: (route: Route) => boolean) {
    await page.route(new RegExp(`/media/[^/]+/${kind}/`), async (route) => {
        if (answer && !answer(route)) return route.fulfill({ status: 404, body: "" });
        const assetId = new URL(route.request().url()).pathname.split("/").pop() ?? "";
        const name = byAsset[assetId];
        return name ? route.fulfill({ status: 200, contentType: "image/png", body: picture(name) }) : route.fulfill({ status: 404, body: "" });
    });
}
