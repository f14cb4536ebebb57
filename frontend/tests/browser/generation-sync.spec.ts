import type { Page } from "@playwright/test";
import { expect, test } from "../support/fixtures";
import { agentJob, GenerationBackend, held, project, projectId } from "../support/generation-backend";
import { pauseClockAt } from "../support/paused-clock";

async function openTasks(page: Page, locale: "en" | "zh" = "en") {
    await page.addInitScript((chosen) => localStorage.setItem("vantrel.locale", chosen), locale);
    // The clock stands still: only runFor moves the page's timers.
    await pauseClockAt(page, new Date("2026-12-17T08:00:01Z"));
    await page.goto("/__fixtures__/generation.html?view=tasks");
}

const dispatch = (page: Page, name: string) => page.evaluate((event) => window.dispatchEvent(new CustomEvent(event)), name);

test.describe("generation synchronisation", () => {
    test("fetches job lists again only after 15 s while a pending job is polled every 3 s", async ({ page, shell }) => {
        shell.projects = [project()];
        const cloud = new GenerationBackend(shell);
        cloud.jobs.u1 = [agentJob({ id: "g-run", status: "processing", prompt: "A harbour at dawn", createdAt: "2026-12-17T07:59:00Z" })];
        await openTasks(page);
        await expect(page.getByRole("button", { name: /A harbour at dawn/ })).toBeVisible();
        await expect.poll(() => cloud.calls("get_generation_job").length).toBe(1);
        expect(cloud.calls("list_generation_jobs")).toEqual([{ projectId }]);
        // The top bar's account button reads the account too, once as the page starts.
        const readsAtStart = shell.callsOf("cloudAccount").length;

        for (let tick = 1; tick <= 4; tick += 1) {
            await page.clock.runFor(3000);
            await expect.poll(() => cloud.calls("get_generation_job").length).toBe(1 + tick);
            expect(cloud.calls("list_generation_jobs").length).toBe(1);
        }
        expect(shell.callsOf("cloudAccount").length).toBe(readsAtStart);
        await page.clock.runFor(3000);
        await expect.poll(() => cloud.calls("list_generation_jobs").length).toBe(2);
        await expect.poll(() => shell.callsOf("cloudAccount").length).toBe(readsAtStart + 1);
        expect(cloud.calls("get_generation_job").at(-1)).toEqual({ projectId, jobId: "g-run" });
    });

    test("a pending job that ends hands its project over and tells the account its credits changed", async ({ page, shell }) => {
        shell.projects = [project(3)];
        const cloud = new GenerationBackend(shell);
        cloud.jobs.u1 = [agentJob({ id: "g-1", status: "pending", prompt: "Logo on glass", createdAt: "2026-12-17T07:59:00Z" })];
        await openTasks(page);
        await expect(page.getByRole("button", { name: /Logo on glass/ })).toContainText("Queued");
        const finished = { ...project(4), name: "Launch film (with image)" };
        cloud.answer("get_generation_job", () => agentJob({ id: "g-1", status: "success", prompt: "Logo on glass", assetIds: ["img-1"], project: finished }));
        await page.clock.runFor(3000);
        await expect(page.getByRole("button", { name: /Logo on glass/ })).toContainText("Generated");
        await expect.poll(() => page.evaluate(() => window.__generationLog?.filter((entry) => entry[1] === "vantrel-credits-changed").length)).toBe(1);
        await expect(page.getByRole("button", { name: "Launch film (with image)" })).toBeVisible();
    });

    test('"vantrel-cloud-changed" empties the tasks until the next step, which reads the new account', async ({ page, shell }) => {
        shell.projects = [project()];
        const cloud = new GenerationBackend(shell);
        cloud.jobs.u1 = [agentJob({ id: "g-ada", status: "success", prompt: "Ada's poster", createdAt: "2026-12-17T07:00:00Z" })];
        cloud.jobs.u2 = [agentJob({ id: "g-bo", status: "failed", prompt: "Bo's teaser", error: "生成失败", createdAt: "2026-12-17T07:30:00Z" })];
        await openTasks(page);
        await expect(page.getByRole("button", { name: /Ada's poster/ })).toBeVisible();

        // Signed out, then in with another account whose answer is still on its way.
        const answer = held();
        cloud.answer("cloudAccount", () => answer.promise);
        await dispatch(page, "vantrel-cloud-changed");
        await expect(page.getByText("No tasks")).toBeVisible();
        await expect(page.getByRole("button", { name: /Ada's poster/ })).toHaveCount(0);
        cloud.account = { connected: true, id: "u2", email: "bo@example.com", url: "https://cloud.example", balance: 20 };
        answer.release(cloud.account);
        await expect(page.getByRole("button", { name: /Bo's teaser/ })).toBeVisible();
        await expect(page.getByRole("button", { name: /Ada's poster/ })).toHaveCount(0);
    });

    test("an answer of the account forgotten meanwhile is dropped", async ({ page, shell }) => {
        shell.projects = [project()];
        const cloud = new GenerationBackend(shell);
        const late = held();
        cloud.answer("list_generation_jobs", () => late.promise);
        await openTasks(page);
        await expect.poll(() => cloud.calls("list_generation_jobs").length).toBe(1);
        const fresh = held();
        cloud.answer("list_generation_jobs", () => fresh.promise);
        await dispatch(page, "vantrel-cloud-changed");
        late.release([agentJob({ id: "g-old", status: "success", prompt: "Previous account's picture" })]);
        // The step after the forgotten one asks again only once the late answer arrived.
        await expect.poll(() => cloud.calls("list_generation_jobs").length).toBe(2);
        await expect(page.getByText("No tasks")).toBeVisible();
        await expect(page.getByText("Previous account's picture")).toHaveCount(0);
        fresh.release([agentJob({ id: "g-new", status: "success", prompt: "This account's picture" })]);
        await expect(page.getByText("This account's picture")).toBeVisible();
        await expect(page.getByText("Previous account's picture")).toHaveCount(0);
    });

    test("the list is fetched again at once on the agent's generation events, its end, focus and a submission", async ({ page, shell }) => {
        shell.projects = [project()];
        const cloud = new GenerationBackend(shell);
        let fetches = 0;
        cloud.answer("list_generation_jobs", () => [agentJob({ id: "g-1", status: "success", prompt: `Fetch ${(fetches += 1)}` })]);
        await openTasks(page);
        // Each list's prompt shows that its step has ended before the next event arrives.
        await expect(page.getByText("Fetch 1")).toBeVisible();
        await expect.poll(() => shell.listenedEvents()).toContain("agent-event");
        await shell.emit("agent-event", { projectId, stage: "reply", toolName: "prepare_media_generation" });
        await page.clock.runFor(100);
        expect(fetches).toBe(1);
        const triggers: ReadonlyArray<readonly [string, () => Promise<unknown>]> = [
            ["a generate tool", () => shell.emit("agent-event", { projectId, stage: "tool", toolName: "generate_image" })],
            ["a namespaced generate tool", () => shell.emit("agent-event", { projectId, stage: "tool", toolTitle: "vantrel__generate_music" })],
            ["the turn's end", () => shell.emit("agent-event", { projectId, stage: "complete" })],
            ["focus", () => page.evaluate(() => window.dispatchEvent(new Event("focus")))],
            ["a submission", () => dispatch(page, "vantrel-generation-changed")],
        ];
        for (const [index, [name, trigger]] of triggers.entries()) {
            await trigger();
            await expect(page.getByText(`Fetch ${index + 2}`), name).toBeVisible();
        }
    });
});
