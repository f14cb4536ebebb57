import { describe, expect, it } from "vitest";
import { inputText, normaliseInput, type GenerationModel } from "../../src/model/generation";
import { findMediaGenerationForm } from "../../src/model/media-generation-form";
import { projectTasks, taskActions, taskCount } from "../../src/model/project-task";
import type { Job } from "../../src/model/job";

const veo: GenerationModel = {
    id: "veo-3.1",
    resolutions: ["720p", "1080p"],
    defaultResolution: "720p",
    durations: [4, 6, 8],
    defaultDuration: 6,
    aspectRatios: ["16:9", "9:16"],
    audio: "optional",
    maxReferences: 1,
};
const lyria: GenerationModel = { id: "lyria-3.5", supportsInstrumental: true, supportsLyrics: true };
const image: GenerationModel = { id: "nano", qualities: ["medium", "high"], defaultQuality: "high", transparentBackground: true, maxReferences: 2 };

describe("normaliseInput", () => {
    const cases: ReadonlyArray<readonly [string, Parameters<typeof normaliseInput>, object]> = [
        [
            "image defaults",
            [{ modelId: "nano", prompt: "p" }, image, "image"],
            { modelId: "nano", prompt: "p", aspectRatio: "16:9", imageCount: 1, quality: "high", background: "opaque", referenceIds: [] },
        ],
        ["an unlisted quality falls to the default", [{ modelId: "nano", prompt: "p", quality: "max" }, image, "image"], { quality: "high" }],
        [
            "references cut to the model's maximum",
            [{ modelId: "nano", prompt: "p", referenceIds: ["a", "b", "c"] }, image, "image"],
            { referenceIds: ["a", "b"] },
        ],
        [
            "video keeps its media type and a listed ratio",
            [{ modelId: "veo-3.1", prompt: "p", aspectRatio: "9:16" }, veo, "video"],
            { mediaType: "video", aspectRatio: "9:16", resolution: "720p", duration: 6, generateAudio: true },
        ],
        ["an unlisted ratio becomes the first", [{ modelId: "veo-3.1", prompt: "p", aspectRatio: "1:1" }, veo, "video"], { aspectRatio: "16:9" }],
        [
            'a "veo-" model at 1080p takes 8 s',
            [{ modelId: "veo-3.1", prompt: "p", resolution: "1080p", duration: 4 }, veo, "video"],
            { resolution: "1080p", duration: 8 },
        ],
        ['a "veo-" model at 720p keeps its duration', [{ modelId: "veo-3.1", prompt: "p", resolution: "720p", duration: 4 }, veo, "video"], { duration: 4 }],
        [
            "music: instrumental by default, empty lyrics",
            [{ modelId: "lyria-3.5", prompt: "p" }, lyria, "music"],
            { mediaType: "music", instrumental: true, lyrics: "" },
        ],
    ];
    for (const [name, args, expected] of cases) it(name, () => expect(normaliseInput(...args)).toMatchObject(expected));

    it("drops what the model does not offer", () => {
        expect(normaliseInput({ modelId: "lyria-3.5", prompt: "p", resolution: "1080p", aspectRatio: "16:9", generateAudio: false }, lyria, "music")).toEqual({
            modelId: "lyria-3.5",
            prompt: "p",
            mediaType: "music",
            instrumental: true,
            lyrics: "",
        });
    });

    it("writes the same input as the same text, whatever the order of its members", () => {
        expect(inputText({ prompt: "p", modelId: "m", imageCount: 1 })).toBe(inputText({ modelId: "m", imageCount: 1, prompt: "p", quality: undefined }));
    });
});

describe("findMediaGenerationForm", () => {
    const form = { ui: "vantrel.media-generation.v1", projectId: "p1", mediaType: "music", prompt: "calm" };
    const part = (content: unknown, status = "completed", toolName = "prepare_media_generation") => ({ toolName, status, content });
    const cases: ReadonlyArray<readonly [string, Parameters<typeof findMediaGenerationForm>[0], boolean]> = [
        ["a text item", part([JSON.stringify(form)]), true],
        ["a content item", part([{ type: "content", content: { text: JSON.stringify(form) } }]), true],
        ["a {text} item wrapping {result}", part([{ text: JSON.stringify({ result: form }) }]), true],
        ["a namespaced tool name", part([JSON.stringify(form)], "completed", "vantrel__prepare_media_generation"), true],
        ["an item that is no JSON, then the form", part(["not json", JSON.stringify(form)]), true],
        ["another tool", part([JSON.stringify(form)], "completed", "generate_image"), false],
        ["a call not completed", part([JSON.stringify(form)], "in_progress"), false],
        ["another ui", part([JSON.stringify({ ...form, ui: "other" })]), false],
        ["another media type", part([JSON.stringify({ ...form, mediaType: "voice" })]), false],
        ["a prompt of 12,001 characters", part([JSON.stringify({ ...form, prompt: "x".repeat(12_001) })]), false],
        ["an item over 24,000 characters", part([JSON.stringify({ ...form, pad: "y".repeat(24_000) })]), false],
    ];
    for (const [name, given, found] of cases)
        it(`${name}: ${found ? "a form" : "none"}`, () => expect(findMediaGenerationForm(given) !== undefined).toBe(found));
});

describe("projectTasks", () => {
    const local = (fields: Partial<Job> & Record<string, unknown>): Job => ({
        id: "l1",
        projectId: "p1",
        kind: "graphics",
        status: "running",
        progress: 1.7,
        requestId: "r1",
        ...fields,
    });
    const generation = (id: string, status: string, createdAt: string, fields: Record<string, unknown> = {}) => ({
        id,
        status,
        createdAt,
        prompt: id,
        source: { origin: "agent", requestId: "r2" },
        ...fields,
    });

    it("keeps the agent's work of this project, by state then newest first", () => {
        const tasks = projectTasks(
            "p1",
            [
                local({ id: "render", createdAt: "2026-01-01T00:00:00Z", assetId: "a1" }),
                local({ id: "no-request", requestId: undefined }),
                local({ id: "other", projectId: "p2" }),
                local({ id: "export", kind: "export" }),
            ],
            [
                generation("old-done", "success", "2026-01-01T01:00:00Z"),
                generation("new-done", "success", "2026-01-01T02:00:00Z"),
                generation("failed", "failed", "2026-01-01T00:00:00Z"),
                generation("unknown", "submission_unknown", "2026-01-01T00:00:00Z"),
                generation("manual", "pending", "2026-01-01T00:00:00Z", { source: { origin: "manual" } }),
            ],
            [{ id: "a1", kind: "video", name: "Title card" }],
        );
        expect(tasks.map((task) => [task.id, task.state])).toEqual([
            ["render", "running"],
            ["unknown", "attention"],
            ["failed", "failed"],
            ["new-done", "done"],
            ["old-done", "done"],
        ]);
        expect(tasks[0]).toMatchObject({ title: "Title card", progress: 1, assetIds: [] });
        expect(taskCount(tasks)).toEqual({ count: 1, kind: "running" });
        expect(taskCount(tasks.slice(1))).toEqual({ count: 1, kind: "attention" });
        expect(taskCount(tasks.slice(2))).toEqual({ count: 3, kind: "all" });
    });

    it("offers each task only the actions its state allows", () => {
        const [attention, failed, done] = projectTasks(
            "p1",
            [local({ id: "r", status: "done", assetId: "gone" })],
            [generation("done", "success", "3"), generation("attention", "submission_unknown", "2"), generation("failed", "failed", "1")],
            [],
        ).filter((task) => task.generation);
        const none = () => false;
        expect([attention, failed, done].map((task) => task.id)).toEqual(["attention", "failed", "done"]);
        expect(taskActions(attention, none)).toEqual({ cancel: false, retry: false, refine: false, refineWithAssistant: false });
        expect(taskActions(failed, none)).toMatchObject({ retry: true, refine: false });
        expect(taskActions(done, none)).toMatchObject({ retry: false, refine: true });
        const [render] = projectTasks("p1", [local({ id: "r", status: "done", assetId: "a1" })], [], []);
        expect(taskActions(render, (id) => id === "a1").refineWithAssistant).toBe(true);
        expect(taskActions(render, none).refineWithAssistant).toBe(false);
    });
});
