// The player tests' media, made with FFmpeg's test sources and laid out as the
// media base URL names them: <project>/<kind>/<asset>. Kept between runs.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, renameSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";

export const playerProjectId = "player-project";

interface MediaFixture {
    path: string;
    video: string;
    seconds: number;
}

// Two videos of different pictures, each with a tone, so layers can be told apart.
const fixtures: MediaFixture[] = [
    { path: "preview/talk", video: "testsrc=size=320x180:rate=30", seconds: 8 },
    { path: "preview/broll", video: "smptebars=size=320x180:rate=30", seconds: 4 },
    // A 4:3 picture, letterboxed on the 16:9 timeline.
    { path: "preview/pier", video: "testsrc2=size=320x240:rate=30", seconds: 4 },
    // A flat picture at full size, for comparing captions with the export's.
    { path: "preview/grey", video: "color=c=0x5a6878:size=1920x1080:rate=30", seconds: 4 },
];

function makeVideo(file: string, { video, seconds }: MediaFixture): void {
    const partial = `${file}.${process.pid}.mp4`;
    execFileSync("ffmpeg", [
        ...["-v", "error", "-y", "-f", "lavfi", "-i", `${video}:duration=${seconds}`, "-f", "lavfi", "-i", `sine=frequency=440:duration=${seconds}`],
        ...["-c:v", "libx264", "-g", "15", "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags", "+faststart", partial],
    ]);
    renameSync(partial, file);
}

/** Writes the fixtures below `mediaFolder` unless they are there; one preview holds bytes no decoder reads. */
export function makePlayerMedia(mediaFolder: string): void {
    const root = join(mediaFolder, playerProjectId);
    for (const fixture of fixtures) {
        const file = join(root, fixture.path);
        if (existsSync(file)) continue;
        mkdirSync(dirname(file), { recursive: true });
        makeVideo(file, fixture);
    }
    const broken = join(root, "preview/broken");
    if (!existsSync(broken)) writeFileSync(broken, "not a video file\n".repeat(64));
}
