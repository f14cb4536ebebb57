// Media for the large project, laid out as the media base URL names them
// (<project>/<kind>/<asset>): ten minutes of video with a tone for its
// clips, and the tone alone for its audio track, so that the player loads,
// seeks and plays real files. Made with FFmpeg's test sources, kept between runs.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, renameSync } from "node:fs";
import { dirname, join } from "node:path";

// The large project's clips reach 598 s into their sources.
const seconds = 600;

function make(file: string, args: string[]): void {
    if (existsSync(file)) return;
    mkdirSync(dirname(file), { recursive: true });
    const partial = `${file}.${process.pid}.mp4`;
    execFileSync("ffmpeg", ["-v", "error", "-y", ...args, "-movflags", "+faststart", "-f", "mp4", partial]);
    renameSync(partial, file);
}

/** Writes the video preview and the audio source of the project `projectId` below `mediaFolder`. */
export function makeLargeProjectMedia(mediaFolder: string, projectId: string): void {
    const tone = ["-f", "lavfi", "-i", `sine=frequency=330:duration=${seconds}`];
    make(join(mediaFolder, projectId, "preview/vid"), [
        ...["-f", "lavfi", "-i", `testsrc2=size=320x180:rate=30:duration=${seconds}`, ...tone],
        ...["-c:v", "libx264", "-preset", "ultrafast", "-g", "30", "-pix_fmt", "yuv420p", "-c:a", "aac"],
    ]);
    make(join(mediaFolder, projectId, "source/snd"), [...tone, "-c:a", "aac"]);
}
