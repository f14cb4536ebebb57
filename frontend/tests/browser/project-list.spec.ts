import type { Page } from "@playwright/test";
import { expect, test } from "../support/fixtures";
import { servePictures } from "../support/media-pictures";
import { pauseClockAt } from "../support/paused-clock";

const timeline = { tracks: [{ id: "v1", name: "V1", kind: "video", enabled: true, muted: false }], clips: [] };
const projects = () => [
    {
        id: "p1",
        name: "Weekend in Lisbon",
        revision: 3,
        updatedAt: "2026-01-04T09:30:00Z",
        assets: [
            { id: "a1", kind: "audio", name: "Voice", duration: 4 },
            { id: "v1", kind: "video", name: "Tram", duration: 12, width: 320, height: 180 },
        ],
        timeline,
    },
    {
        id: "p2",
        name: "播客第 12 期",
        revision: 8,
        updatedAt: "2025-12-20T18:00:00Z",
        assets: [{ id: "a2", kind: "audio", name: "Episode", duration: 60 }],
        timeline,
    },
    { id: "p3", name: "Empty draft", revision: 1, updatedAt: "2025-11-02T08:00:00Z", assets: [], timeline },
];

async function openFrame(page: Page, locale: "en" | "zh") {
    await page.addInitScript((chosen) => localStorage.setItem("vantrel.locale", chosen), locale);
    // A standing clock: the one-second refresh runs only when a test moves it.
    await pauseClockAt(page, new Date("2026-01-05T10:00:01Z"));
    await servePictures(page, "thumbnail", { v1: "bars" });
    await page.goto("/__fixtures__/frame.html");
}

const dialog = (page: Page, name: string) => page.getByRole("dialog", { name });

test.describe("project list", () => {
    for (const locale of ["en", "zh"] as const) {
        test(`shows each project's cover, media count and date, the current one tagged, in ${locale}`, async ({ page, shell, snap }) => {
            shell.projects = projects();
            await openFrame(page, locale);
            await page.getByRole("button", { name: "Weekend in Lisbon" }).click();
            const list = dialog(page, locale === "en" ? "Projects" : "项目列表");
            await expect(list.locator(".project-card")).toHaveCount(3);
            const first = list.locator(".project-card").first();
            await expect(first).toContainText(locale === "en" ? "Current" : "当前");
            await expect(first).toContainText(locale === "en" ? "2 media · 1/4/2026" : "2 份素材 · 2026/1/4");
            await expect(first.locator("img")).toHaveAttribute("src", /\/media\/p1\/thumbnail\/v1$/);
            await expect.poll(() => first.locator("img").evaluate((image: HTMLImageElement) => image.naturalWidth)).toBe(320);
            await snap(`project-list-${locale}`);

            await list.getByRole("searchbox").fill(locale === "en" ? "LISBON" : "播客");
            await expect(list.locator(".project-card")).toHaveCount(1);
            await list.getByRole("searchbox").fill("nothing like it");
            await expect(list).toContainText(locale === "en" ? "No matching projects" : "没有匹配的项目");
        });
    }

    test("a cover opens its project and closes the list; a folder that cannot open says so in the list", async ({ page, shell }) => {
        shell.projects = projects();
        shell.handle("openProjectFolder", () => {
            throw "项目目录不存在";
        });
        await openFrame(page, "zh");
        await page.getByRole("button", { name: "Weekend in Lisbon" }).click();
        const list = dialog(page, "项目列表");
        await list.locator(".project-card").nth(2).getByRole("button", { name: "打开项目文件夹" }).click();
        await expect(list.getByRole("alert")).toHaveText("项目目录不存在");
        expect(shell.callsOf("openProjectFolder")).toEqual([{ id: "p3", uiLocale: "zh" }]);
        await list.getByRole("button", { name: "打开项目 播客第 12 期" }).click();
        await expect(list).toHaveCount(0);
        await expect(page.locator(".top-bar").getByRole("button", { name: "播客第 12 期" })).toBeVisible();
    });

    test("creating a project adopts and opens it, and the list closes", async ({ page, shell }) => {
        shell.projects = projects();
        shell.handle("createProject", (args) => ({ id: "p9", name: args.name, revision: 1, assets: [], timeline }));
        await openFrame(page, "en");
        await page.getByRole("button", { name: "Weekend in Lisbon" }).click();
        await dialog(page, "Projects")
            .getByRole("button", { name: /New project/ })
            .click();
        const create = dialog(page, "New project");
        await expect(create.getByLabel("Project name")).toHaveValue("Untitled project");
        await create.getByLabel("Project name").fill("  ");
        await expect(create.getByRole("button", { name: "Save project" })).toBeDisabled();
        await create.getByLabel("Project name").fill(" Harbour cut ");
        await create.getByRole("button", { name: "Save project" }).click();
        await expect(page.getByRole("dialog")).toHaveCount(0);
        await expect(page.locator(".top-bar").getByRole("button", { name: "Harbour cut" })).toBeVisible();
        expect(shell.callsOf("createProject")).toEqual([{ name: " Harbour cut ", uiLocale: "en" }]);
    });

    test("a rename sends the revision that the refresh before it read", async ({ page, shell }) => {
        shell.projects = projects();
        shell.handle("renameProject", (args) => ({ ...projects()[0], name: args.name, revision: 6 }));
        await openFrame(page, "en");
        // Another window changed the project since the page last read it.
        shell.projects = projects().map((project) => (project.id === "p1" ? { ...project, revision: 5 } : project));
        await page.getByRole("button", { name: "Weekend in Lisbon" }).click();
        await page.getByRole("button", { name: "Rename project Weekend in Lisbon" }).click();
        const rename = dialog(page, "Rename project");
        await rename.getByLabel("Project name").fill("Lisbon, final");
        const refreshesBefore = shell.callsOf("refresh").length;
        await rename.getByRole("button", { name: "Save project" }).click();
        await expect(rename).toHaveCount(0);
        expect(shell.callsOf("refresh").length).toBe(refreshesBefore + 1);
        expect(shell.callsOf("renameProject")).toEqual([{ id: "p1", revision: 5, name: "Lisbon, final", uiLocale: "en" }]);
        await expect(dialog(page, "Projects").locator(".project-card").first()).toContainText("Lisbon, final");
    });

    test("deleting a project that the backend reports gone closes the dialog without an error", async ({ page, shell }) => {
        shell.projects = projects();
        shell.handle("deleteProject", () => {
            // Another process deleted it first.
            shell.projects = shell.projects.slice(1);
            throw "项目不存在";
        });
        await openFrame(page, "en");
        await page.getByRole("button", { name: "Weekend in Lisbon" }).click();
        await page.getByRole("button", { name: "Delete project Weekend in Lisbon" }).click();
        const remove = dialog(page, "Delete project");
        await expect(remove).toContainText("Delete “Weekend in Lisbon”? The project will be removed from the list");
        await remove.getByRole("button", { name: "Delete project" }).click();
        await expect(remove).toHaveCount(0);
        await expect(page.getByRole("alert")).toHaveCount(0);
        expect(shell.callsOf("deleteProject")).toEqual([{ id: "p1", revision: 3, uiLocale: "en" }]);
        const list = dialog(page, "Projects");
        await expect(list.locator(".project-card")).toHaveCount(2);
        await expect(list.locator(".project-card").first()).toContainText("Current");
        await expect(page.locator(".top-bar").getByRole("button", { name: "播客第 12 期" })).toBeVisible();
    });

    test("a stale delete is tried once more with the fresh revision; a failure of that stays in the dialog", async ({ page, shell }) => {
        shell.projects = projects();
        shell.handle("deleteProject", (args) => {
            shell.projects = projects().map((project) => (project.id === "p1" ? { ...project, revision: 4 } : project));
            throw args.revision === 4 ? "项目正在被其他操作使用，请稍后重试" : "项目已被其他操作更新，请刷新后重试";
        });
        await openFrame(page, "en");
        await page.getByRole("button", { name: "Weekend in Lisbon" }).click();
        await page.getByRole("button", { name: "Delete project Weekend in Lisbon" }).click();
        const remove = dialog(page, "Delete project");
        await remove.getByRole("button", { name: "Delete project" }).click();
        await expect(remove.getByRole("alert")).toHaveText("The project is in use by another operation. Try again shortly.");
        expect(shell.callsOf("deleteProject").map((args) => args.revision)).toEqual([3, 4]);
        await expect(dialog(page, "Projects").locator(".project-card")).toHaveCount(3);
    });

    test("closes with Esc or its button only while a project is open", async ({ page, shell }) => {
        await openFrame(page, "en");
        const list = dialog(page, "Projects");
        await expect(list).toBeVisible();
        await expect(list.getByRole("button", { name: "Back to editing (Esc)" })).toHaveCount(0);
        await page.keyboard.press("Escape");
        await expect(list).toBeVisible();

        // The list was shown for want of a project: once one exists it gives way.
        shell.projects = projects();
        await page.clock.runFor(1000);
        await expect(list).toHaveCount(0);
        await page.getByRole("button", { name: "Weekend in Lisbon" }).click();
        await list.getByRole("button", { name: "Back to editing (Esc)" }).click();
        await expect(list).toHaveCount(0);
        await page.getByRole("button", { name: "Weekend in Lisbon" }).click();
        await expect(list).toBeVisible();
        await page.keyboard.press("Escape");
        await expect(list).toHaveCount(0);
    });
});
