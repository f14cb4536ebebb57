// Pictures compared and shown side by side with the real FFmpeg: SSIM over a
// region after both are scaled to one size.
import { execFileSync, spawnSync } from "node:child_process";

export interface Region {
    x: number;
    y: number;
    width: number;
    height: number;
}

/** Both pictures scaled to `width` × `height`, then the SSIM ("All") over `region` of that size. */
export function ssimOver(first: string, second: string, width: number, height: number, region: Region): number {
    const crop = `scale=${width}:${height}:flags=area,crop=${region.width}:${region.height}:${region.x}:${region.y},format=rgb24`;
    const ran = spawnSync(
        "ffmpeg",
        ["-v", "info", "-nostats", "-i", first, "-i", second, "-filter_complex", `[0:v]${crop}[a];[1:v]${crop}[b];[a][b]ssim`, "-f", "null", "-"],
        { encoding: "utf8" },
    );
    if (ran.status !== 0) throw new Error(`FFmpeg failed: ${ran.stderr}`);
    return parseSsim(ran.stderr);
}

function parseSsim(text: string): number {
    const match = /SSIM .*All:([0-9.]+)/.exec(text);
    if (!match) throw new Error(`FFmpeg gave no SSIM: ${text}`);
    return Number(match[1]);
}

/** The two pictures at `height`, side by side, written to `output` as PNG. */
export function sideBySide(left: string, right: string, height: number, output: string): void {
    execFileSync("ffmpeg", [
        ...["-v", "error", "-y", "-i", left, "-i", right],
        ...["-filter_complex", `[0:v]scale=-2:${height}[l];[1:v]scale=-2:${height}[r];[l][r]hstack`, "-frames:v", "1", output],
    ]);
}
