// A frame of a timeline as the real program exports it: the built `vantrel`
// in a data directory of its own creates a project, imports a file, stores
// the timeline and captures the composed frame at a time (FFmpeg composes
// the picture and burns the caption pictures in, as in an export).
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const checkout = join(dirname(fileURLToPath(import.meta.url)), "../../..");

/** The built program: VANTREL_PROGRAM, else the test build's, else the plain build's. */
export function builtProgram(): string {
    const candidates = [process.env.VANTREL_PROGRAM, join(checkout, "build-test/src/cli/vantrel"), join(checkout, "build/src/cli/vantrel")];
    const found = candidates.find((candidate) => candidate && existsSync(candidate));
    if (!found)
        throw new Error(`no built vantrel program (set VANTREL_PROGRAM or build with scripts/build): looked at ${candidates.filter(Boolean).join(", ")}`);
    return found;
}

type Json = Record<string, unknown>;

export class ProgramProject {
    private readonly home = mkdtempSync(join(tmpdir(), "vantrel-frame-"));
    private readonly program = builtProgram();
    id = "";
    revision = 0;

    /** One tool call through the command line, its answer read as JSON. */
    call(tool: string, input: Json): Json {
        const output = execFileSync(this.program, ["tool", "call", tool, "--input", "-", "--json", "--full"], {
            input: JSON.stringify(input),
            env: { ...process.env, HOME: this.home, XDG_DATA_HOME: join(this.home, "data"), XDG_CONFIG_HOME: join(this.home, "config") },
            encoding: "utf8",
            timeout: 120_000,
        });
        return JSON.parse(output) as Json;
    }

    private adopt(project: Json): Json {
        this.id = project.id as string;
        this.revision = project.revision as number;
        return project;
    }

    create(name: string): void {
        this.adopt(this.call("create_project", { name }));
    }

    /** Imports `path` and answers the new asset. */
    importFile(path: string): Json {
        const project = this.adopt(this.call("import_assets", { projectId: this.id, expectedRevision: this.revision, paths: [path] }));
        const assets = project.assets as Json[];
        return assets[assets.length - 1];
    }

    setTimeline(timeline: Json): void {
        this.adopt(this.call("set_timeline", { projectId: this.id, expectedRevision: this.revision, timeline, reason: "caption check" }));
    }

    /** The composed frame at `seconds` as a PNG file. */
    captureFrame(seconds: number): string {
        const frame = this.call("capture_cover_frame", { projectId: this.id, expectedRevision: this.revision, seconds });
        const name = `cover-frame-${frame.id as string}.png`;
        const found = findFile(this.home, name);
        if (!found) throw new Error(`the captured frame ${name} is nowhere in the program's home`);
        return found;
    }
}

function findFile(folder: string, name: string): string | undefined {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
        const path = join(folder, entry.name);
        if (entry.isFile() && entry.name === name) return path;
        if (entry.isDirectory()) {
            const found = findFile(path, name);
            if (found) return found;
        }
    }
    return undefined;
}
