import type { Page } from "@playwright/test";
import { expect, test } from "../support/fixtures";
import type { FakeShell } from "../support/fake-shell";
import { openFrame, settle } from "../support/frame-page";
import { playerProject } from "../support/player-project";

const clips = [
    { id: "c1", assetId: "talk", trackId: "v1", at: 0, in: 0, out: 3 },
    { id: "c2", assetId: "broll", trackId: "a1", at: 0, in: 0, out: 2 },
];
const captions = [
    { id: "t2", start: 2, end: 3, text: "and then the boats come in", assetId: "talk" },
    { id: "t1", start: 0, end: 2, text: "Morning at the harbour", assetId: "talk", highlights: ["harbour"] },
];
const job = (status: string, extra: Record<string, unknown> = {}) => ({
    id: "job-1",
    projectId: "player-project",
    kind: "transcribe",
    status,
    progress: 0.2,
    ...extra,
});

interface ToolScript {
    utterances?: unknown[];
    /** What the job becomes at the first refresh after it started. */
    ends?: Record<string, unknown>;
}

/** The transcript tools of the fake backend; generate_captions answers the project with captions, one revision on. */
function scriptTools(shell: FakeShell, { utterances = [], ends = job("done", { progress: 1 }) }: ToolScript) {
    shell.handle("tool", (args) => {
        const name = args.name;
        if (name === "get_transcript") return { utterances };
        if (name === "transcribe_asset") {
            shell.jobs = [job("running", { message: "正在转录所选轨道…" })];
            shell.handle("refresh", () => {
                shell.jobs = [ends];
                return { projects: shell.projects, jobs: shell.jobs };
            });
            return job("running");
        }
        if (name === "generate_captions") return playerProject(clips, { captions }, 4);
        throw new Error(`unexpected tool ${String(name)}`);
    });
}

async function openTranscript(page: Page, locale: "en" | "zh" = "en") {
    await openFrame(page, locale);
    await page.getByRole("tab", { name: locale === "en" ? "Transcript" : "文字稿" }).click();
    return page.getByRole("tabpanel", { name: locale === "en" ? "Transcript" : "文字稿" });
}

async function startRun(page: Page, panel: ReturnType<Page["getByRole"]>) {
    await panel.getByRole("button", { name: "Choose tracks to transcribe" }).click();
    await page.getByRole("button", { name: "Transcribe selected tracks (1)" }).click();
}

const toolCalls = (shell: FakeShell) => shell.callsOf("tool").map((call) => call.name);

test.describe("transcript panel", () => {
    test("transcribes an asset without a transcript, polls its job to done and captions the chosen tracks", async ({ page, shell }) => {
        shell.projects = [playerProject(clips)];
        scriptTools(shell, {});
        const panel = await openTranscript(page);
        await startRun(page, panel);
        await expect.poll(() => toolCalls(shell)).toEqual(["get_transcript", "transcribe_asset"]);
        await expect(panel.getByRole("button", { name: "Stop transcribing" })).toBeEnabled();
        await page.clock.runFor(1000);
        await expect.poll(() => toolCalls(shell)).toEqual(["get_transcript", "transcribe_asset", "generate_captions"]);
        const generate = shell.callsOf("tool")[2].arguments;
        // The video track is the default choice; the audio track was left out.
        expect(generate).toEqual({ projectId: "player-project", assetId: "talk", expectedRevision: 3, trackIds: ["v1"] });
        await expect(panel.locator(".caption-row__text")).toHaveText(["Morning at the harbour", "and then the boats come in"]);
        await expect(panel.locator(".caption-row mark")).toHaveText(["harbour"]);
        expect(await page.evaluate(() => localStorage.getItem("vantrel.captionsRev.player-project"))).toBe("4");
        await expect(panel.getByText("The content has changed", { exact: false })).toHaveCount(0);
    });

    test("does not transcribe again an asset whose transcript has utterances", async ({ page, shell }) => {
        shell.projects = [playerProject(clips)];
        scriptTools(shell, { utterances: [{ start: 0, end: 1, text: "Morning" }] });
        const panel = await openTranscript(page);
        await startRun(page, panel);
        await expect.poll(() => toolCalls(shell)).toEqual(["get_transcript", "generate_captions"]);
        await expect(panel.locator(".caption-row")).toHaveCount(2);
    });

    test("reports a job that recognised no speech in the interface language", async ({ page, shell }) => {
        shell.projects = [playerProject(clips)];
        scriptTools(shell, { ends: job("error", { error: "识别失败：未检测到语音" }) });
        const panel = await openTranscript(page);
        await startRun(page, panel);
        await expect.poll(() => toolCalls(shell)).toContain("transcribe_asset");
        await page.clock.runFor(1000);
        await expect(page.locator(".toast-text")).toHaveText("No speech was recognized. Check the selected tracks and try transcribing again.");
        expect(toolCalls(shell)).not.toContain("generate_captions");
    });

    test("stops the running job", async ({ page, shell }) => {
        shell.projects = [playerProject(clips)];
        scriptTools(shell, { ends: job("running") });
        shell.handle("cancelJob", () => null);
        const panel = await openTranscript(page);
        await startRun(page, panel);
        await panel.getByRole("button", { name: "Stop transcribing" }).click();
        await expect.poll(() => shell.callsOf("cancelJob")).toEqual([expect.objectContaining({ id: "job-1" })]);
    });

    test("sends an edited caption with Enter and reverts one with Escape", async ({ page, shell }) => {
        shell.projects = [playerProject(clips, { captions })];
        shell.handle("setTimeline", (args) => ({ ...playerProject(clips, args.timeline as Record<string, unknown>, 4) }));
        const panel = await openTranscript(page);
        const first = panel.locator(".caption-row").first();
        await first.getByRole("button", { name: "Morning at the harbour" }).click();
        await first.getByRole("textbox").fill("Evening at the harbour");
        await first.getByRole("textbox").press("Escape");
        await settle(page);
        expect(shell.callsOf("setTimeline")).toHaveLength(0);
        await first.getByRole("button", { name: "Morning at the harbour" }).click();
        await first.getByRole("textbox").fill("Evening at the harbour");
        await first.getByRole("textbox").press("Enter");
        await expect.poll(() => shell.callsOf("setTimeline").length).toBe(1);
        const sent = shell.callsOf("setTimeline")[0];
        expect(sent).toMatchObject({ id: "player-project", revision: 3, reason: "编辑文稿" });
        expect((sent.timeline as { captions: { id: string; text: string }[] }).captions).toEqual([
            expect.objectContaining({ id: "t2", text: "and then the boats come in" }),
            expect.objectContaining({ id: "t1", text: "Evening at the harbour" }),
        ]);
        await expect(first.locator(".caption-row__text")).toHaveText("Evening at the harbour");
    });
});
