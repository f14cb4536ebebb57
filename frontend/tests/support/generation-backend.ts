// A scripted cloud for the generation screens' browser tests: the account,
// the models, the quotes, the job lists and the generate calls, answered by
// the fake shell's `tool` and `cloudAccount` operations. Any answer can be
// held back or lost.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, renameSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { FakeShell } from "./fake-shell";

export const projectId = "6f0c2a52-8d1e-4c3a-9b7f-2d5e8a1c4b90";

export const project = (revision = 3) => ({
    id: projectId,
    name: "Launch film",
    revision,
    assets: [
        { id: "img-1", kind: "image", name: "sunrise-over-harbour.png" },
        { id: "img-2", kind: "image", name: "logo-mark.png" },
    ],
    timeline: { tracks: [], clips: [] },
});

const mediaFolder = join(dirname(fileURLToPath(import.meta.url)), "../../.cache/test-media");

/** The project's pictures and an animation's poster as the media server serves them, drawn once with FFmpeg's test sources. */
export function makeProjectPictures(): void {
    for (const [assetId, source] of [
        ["img-1", "gradients=s=320x180:c0=0xf4a259:c1=0x2a4d69:d=1"],
        ["img-2", "testsrc2=s=320x180:d=1"],
        ["mg-1", "gradients=s=320x180:c0=0xd4f54a:c1=0x151515:d=1"],
    ]) {
        for (const kind of ["source", "thumbnail"]) {
            const file = join(mediaFolder, projectId, kind, assetId);
            if (existsSync(file)) continue;
            mkdirSync(dirname(file), { recursive: true });
            const partial = `${file}.${process.pid}.png`;
            execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v", "1", partial]);
            renameSync(partial, file);
        }
    }
}

export interface Account {
    connected: boolean;
    id?: string;
    email?: string;
    url?: string;
    balance?: number;
}

export const signedIn: Account = { connected: true, id: "u1", email: "ada@example.com", url: "https://cloud.example", balance: 500 };

type ToolAnswer = (args: Record<string, unknown>) => unknown;

export class GenerationBackend {
    account: Account = signedIn;
    /** Jobs listed per account id. */
    jobs: Record<string, unknown[]> = {};
    models: Record<string, unknown[]> = {
        image: [{ id: "nano-banana-2", name: "Nano Banana 2", maxReferences: 3, qualities: ["medium", "high"], defaultQuality: "medium" }],
    };
    quote = { costCredits: 12, costUnits: 1200, priceVersion: "p-2026-12" };
    private readonly overrides = new Map<string, ToolAnswer>();

    constructor(private readonly shell: FakeShell) {
        makeProjectPictures();
        shell.handle("cloudAccount", () => this.accountAnswer());
        shell.handle("tool", (args) => this.tool(String(args.name), (args.arguments ?? {}) as Record<string, unknown>));
    }

    /** Replaces the answer of one tool (or "cloudAccount"). */
    answer(name: string, answer: ToolAnswer): this {
        this.overrides.set(name, answer);
        return this;
    }

    /** The arguments of every call of `tool`, in order. */
    calls(tool: string): Record<string, unknown>[] {
        return this.shell
            .callsOf("tool")
            .filter((args) => args.name === tool)
            .map((args) => args.arguments as Record<string, unknown>);
    }

    private accountAnswer(): unknown {
        const override = this.overrides.get("cloudAccount");
        return override ? override({}) : this.account;
    }

    private tool(name: string, args: Record<string, unknown>): unknown {
        const override = this.overrides.get(name);
        if (override) return override(args);
        switch (name) {
            case "list_generation_jobs":
                return this.jobs[this.account.id ?? ""] ?? [];
            case "get_generation_job":
                return (this.jobs[this.account.id ?? ""] ?? []).find((job) => (job as { id: string }).id === args.jobId);
            case "list_generation_models":
                return { models: this.models[String(args.mediaType ?? "image")] ?? [], enabled: true };
            case "quote_image_generation":
            case "quote_video_generation":
            case "quote_music_generation":
                return this.quote;
            case "generate_image":
            case "generate_video":
            case "generate_music":
                return { id: `job-${String(args.requestKey).slice(0, 8)}`, status: "pending", modelName: "Nano Banana 2" };
            default:
                throw `未知工具 ${name}`;
        }
    }
}

/** A promise the test releases: an answer held back until then. */
export function held<T = unknown>() {
    let release: (value: T) => void = () => undefined;
    let fail: (reason: unknown) => void = () => undefined;
    const promise = new Promise<T>((resolve, reject) => {
        release = resolve;
        fail = reject;
    });
    return { promise, release, fail };
}

export const agentJob = (fields: Record<string, unknown>) => ({
    mediaType: "image",
    modelName: "Nano Banana 2",
    aspectRatio: "16:9",
    imageCount: 1,
    source: { origin: "agent", requestId: "9d2f7a10-1b2c-4d3e-8f90-a1b2c3d4e5f6", toolCallId: "call-1" },
    ...fields,
});
