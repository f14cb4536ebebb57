// Projects made and edited outside the page (an agent, a second window) in a
// burst, while the refresh poll and "project-changed" each meet slow,
// reordered, rejected and malformed answers: the list and the timeline
// still end on what the backend holds.
import type { Page } from "@playwright/test";
import { expect, test } from "../support/fixtures";
import type { FakeShell } from "../support/fake-shell";

const track = { id: "v1", name: "V1", kind: "video", enabled: true, muted: false };
const asset = { id: "vid", kind: "video", name: "Interview", duration: 60 };

const clip = (index: number) => ({
    id: `c${index}`,
    assetId: "vid",
    trackId: "v1",
    label: `Take ${index}`,
    at: index * 2,
    in: 0,
    out: 2,
    enabled: true,
    gain: 1,
    x: 0,
    y: 0,
    scale: 1,
});

interface StoredProject {
    id: string;
    name: string;
    revision: number;
    updatedAt: string;
    assets: unknown[];
    timeline: { width: number; height: number; fps: number; tracks: unknown[]; clips: unknown[] };
}

/** The fake backend's projects, newest first, as the real listing orders them. */
class OutsideBackend {
    private made = 0;
    private clock = Date.parse("2026-01-05T10:00:00Z");

    constructor(private readonly shell: FakeShell) {
        shell.projects = [];
    }

    private stamp(): string {
        this.clock += 1000;
        return new Date(this.clock).toISOString();
    }

    create(name: string): StoredProject {
        this.made += 1;
        const project: StoredProject = {
            id: `p${this.made}`,
            name,
            revision: 1,
            updatedAt: this.stamp(),
            assets: [asset],
            timeline: { width: 1920, height: 1080, fps: 30, tracks: [track], clips: [] },
        };
        this.shell.projects = [project, ...this.shell.projects];
        return project;
    }

    /** Adds a clip to `id` as an outside edit would: a new revision, moved to the head. */
    edit(id: string): StoredProject {
        const held = this.shell.projects.find((project) => (project as StoredProject).id === id) as StoredProject;
        const clips = [...held.timeline.clips, clip(held.timeline.clips.length + 1)];
        const edited = { ...held, revision: held.revision + 1, updatedAt: this.stamp(), timeline: { ...held.timeline, clips } };
        this.shell.projects = [edited, ...this.shell.projects.filter((project) => project !== held)];
        return edited;
    }
}

const pause = (milliseconds: number) => new Promise((resolve) => setTimeout(resolve, milliseconds));

/**
 * Answers refresh with the backend as it was when the call came, after a
 * delay of up to 1.5 s, so that answers overtake each other; every fifth
 * call fails and every seventh answers a shape the page refuses.
 */
function answerRefreshUnreliably(shell: FakeShell, random: () => number): void {
    let calls = 0;
    shell.handle("refresh", async () => {
        calls += 1;
        const call = calls;
        const view = { projects: structuredClone(shell.projects), jobs: structuredClone(shell.jobs) };
        await pause(Math.floor(random() * 1500));
        if (call % 5 === 0) throw "项目列表暂时无法读取";
        if (call % 7 === 0) return { projects: [{ id: 42 }], jobs: [] };
        return view;
    });
}

/** A small seeded generator, so that a failing run can be told apart by its seed. */
function seeded(seed: number): () => number {
    let state = seed >>> 0;
    return () => {
        state = (state * 1664525 + 1013904223) >>> 0;
        return state / 2 ** 32;
    };
}

const projectList = (page: Page) => page.getByRole("dialog", { name: "Projects" });

/** Starts noting, every 20 ms, the open project's name and the number of cards in the list whenever either changes. */
async function watchScreen(page: Page): Promise<void> {
    await page.evaluate(() => {
        const seen: { name: string; cards: number }[] = [];
        (window as unknown as { __screen: typeof seen }).__screen = seen;
        window.setInterval(() => {
            const name = document.querySelector(".top-bar .top-bar__project")?.textContent ?? "";
            const cards = document.querySelectorAll(".project-card").length;
            const last = seen[seen.length - 1];
            if (!last || last.name !== name || last.cards !== cards) seen.push({ name, cards });
        }, 20);
    });
}

const screenSeen = (page: Page) => page.evaluate(() => (window as unknown as { __screen: { name: string; cards: number }[] }).__screen);

test("a burst of projects and edits made outside shows in the list and the timeline, and nothing shown goes away again", async ({ page, shell }, testInfo) => {
    const backend = new OutsideBackend(shell);
    answerRefreshUnreliably(shell, seeded(testInfo.repeatEachIndex + 1));
    shell.handle("createProject", (args) => backend.create(String(args.name)));
    await page.addInitScript(() => localStorage.setItem("vantrel.locale", "en"));
    await page.goto("/__fixtures__/frame.html");

    // Two projects made in the page's own list, the second while the first is open.
    const longName = "A long project name that goes on".padEnd(120, "!");
    for (const name of ["Alpha", longName]) {
        if (name !== "Alpha") await page.locator(".top-bar").getByRole("button", { name: "Alpha" }).click();
        await projectList(page)
            .getByRole("button", { name: /New project/ })
            .click();
        const create = page.getByRole("dialog", { name: "New project" });
        await create.getByLabel("Project name").fill(name);
        await create.getByRole("button", { name: "Save project" }).click();
        await expect(page.locator(".top-bar").getByRole("button", { name })).toBeVisible();
    }
    await watchScreen(page);
    const open = shell.projects.find((project) => (project as StoredProject).name === longName) as StoredProject;

    // The burst from outside: thirteen projects and four edits of the open one, each announced.
    for (let index = 1; index <= 13; index += 1) {
        const made = backend.create(`Outside ${index}`);
        void shell.emit("project-changed", { projectId: made.id });
        if (index % 3 === 0) void shell.emit("project-changed", { projectId: backend.edit(open.id).id });
    }
    await page.locator(".top-bar").getByRole("button", { name: longName }).click();
    await expect(projectList(page).locator(".project-card")).toHaveCount(15, { timeout: 8000 });
    await expect(projectList(page).locator(".project-card").filter({ hasText: "Outside 13" })).toHaveCount(1);
    // Refreshes go on answering late and out of order for a while.
    await page.waitForTimeout(3000);
    await expect(projectList(page).locator(".project-card")).toHaveCount(15);
    await projectList(page).getByRole("button", { name: "Back to editing (Esc)" }).click();
    await expect(page.locator(".timeline-clip[data-clip-id]")).toHaveCount(4, { timeout: 8000 });

    const seen = await screenSeen(page);
    expect(new Set(seen.map((entry) => entry.name))).toEqual(new Set([longName]));
    const shown = seen.map((entry) => entry.cards).filter((cards) => cards > 0);
    expect(
        shown.filter((cards, index) => index > 0 && cards < shown[index - 1]),
        `cards shown: ${shown.join(" ")}`,
    ).toEqual([]);
});
