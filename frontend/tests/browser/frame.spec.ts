import type { Page } from "@playwright/test";
import { expect, test } from "../support/fixtures";
import { pauseClockAt } from "../support/paused-clock";

const timeline = {
    tracks: [{ id: "v1", name: "V1", kind: "video", enabled: true, muted: false }],
    clips: [{ id: "c1", assetId: "a1", trackId: "v1", label: "clip", at: 0, in: 0, out: 5, enabled: true }],
};
const project = (revision: number, name = "Trip", renderRevision = revision) => ({ id: "p1", name, revision, renderRevision, assets: [], timeline });
const job = (fields: Record<string, unknown>) => ({ id: "j1", projectId: "p1", kind: "export", status: "running", progress: 0, projectRevision: 6, ...fields });

async function openFrame(page: Page, locale: "en" | "zh", query = "") {
    await page.addInitScript((chosen) => localStorage.setItem("vantrel.locale", chosen), locale);
    // The clock stands still: only runFor moves the page's timers.
    await pauseClockAt(page, new Date("2026-01-05T10:00:01Z"));
    await page.goto(`/__fixtures__/frame.html${query}`);
}

/** Runs one of the root's handlers in the page, as a screen would; answers what it returned. */
function callHandler(page: Page, name: string, ...args: unknown[]) {
    return page.evaluate(({ name, args }) => (window.__frame![name] as (...values: unknown[]) => unknown)(...args), { name, args });
}

function releasable() {
    let release: (value: unknown) => void = () => undefined;
    const answer = new Promise((resolve) => (release = resolve));
    return { answer, release: () => release(project(7)) };
}

test.describe("frame", () => {
    for (const locale of ["en", "zh"] as const)
        test(`cuts a project name of 120 characters beside the logo, shows it whole as the tooltip, and marks the divider's grip, in ${locale}`, async ({
            page,
            shell,
            snap,
        }) => {
            const name = (locale === "en" ? "Harbour " : "港口的早晨，").repeat(20).slice(0, 120);
            shell.projects = [project(6, name)];
            await openFrame(page, locale);
            const button = page.locator(".top-bar__project");
            await expect(button).toHaveText(name);
            await snap(`top-bar-long-name-${locale}`);
            const [logo, shown] = [(await page.locator(".top-bar .wordmark").boundingBox())!, (await button.boundingBox())!];
            expect(shown.x, "the name starts after the logo").toBeGreaterThanOrEqual(logo.x + logo.width);
            expect(await button.evaluate((element) => element.scrollWidth > element.clientWidth && getComputedStyle(element).textOverflow)).toBe("ellipsis");
            await expect(button).toHaveAttribute("data-hint", new RegExp(`^${name}`));
            // The divider between the player and the timeline shows a grip to take.
            const grip = await page.locator(".resize-handle[aria-orientation='horizontal']").evaluate((handle) => {
                const mark = getComputedStyle(handle, "::before");
                return { height: handle.getBoundingClientRect().height, width: parseFloat(mark.width), shown: mark.content !== "none" };
            });
            expect(grip.height).toBeGreaterThanOrEqual(5);
            expect(grip).toMatchObject({ shown: true });
            expect(grip.width).toBeGreaterThanOrEqual(24);
        });

    test("keeps the newer copy of a project over an older refresh, and every call carries uiLocale", async ({ page, shell, snap }) => {
        shell.projects = [project(6, "Trip")];
        shell.handle("refresh", () => ({ projects: [project(5, "Old name")], jobs: [] }));
        await openFrame(page, "en");
        await expect(page.getByRole("button", { name: "Trip" })).toBeVisible();
        await page.clock.runFor(3000);
        await expect.poll(() => shell.callsOf("refresh").length).toBeGreaterThanOrEqual(3);
        await expect(page.getByRole("button", { name: "Trip" })).toBeVisible();
        await expect(page.locator(".app.nle.mode-pro")).toBeVisible();
        await snap("frame-en");

        const calls = shell.calls.filter((call) => call.command === "native_call");
        expect(calls.map((call) => call.args.operation)).toEqual(expect.arrayContaining(["bootstrap", "setInterfaceLanguage", "refresh"]));
        for (const call of calls) expect(call.args.args).toMatchObject({ uiLocale: "en" });
        expect(shell.callsOf("setInterfaceLanguage")[0]).toEqual({ language: "en", uiLocale: "en" });
        expect(await page.evaluate(() => document.documentElement.lang)).toBe("en");
    });

    test("refreshes on project-changed and drops a project the backend no longer lists", async ({ page, shell }) => {
        shell.projects = [project(6), { id: "p2", name: "Second", revision: 1 }];
        await openFrame(page, "en");
        await expect(page.getByRole("button", { name: "Trip" })).toBeVisible();
        shell.projects = [{ id: "p2", name: "Second", revision: 1 }];
        await expect.poll(() => shell.emit("project-changed", { projectId: "p1" })).toBe(1);
        await expect(page.getByRole("button", { name: "Second" })).toBeVisible();
    });

    for (const [locale, shown] of [
        ["en", "Invalid revision"],
        ["zh", "版本无效"],
    ] as const) {
        test(`shows a failed operation without the shell's prefix in ${locale}, for 6 s`, async ({ page, shell, snap }) => {
            shell.projects = [project(6)];
            shell.handle("openProjectFolder", () => {
                throw "Error invoking remote method 'native_call': Error: 版本无效";
            });
            await openFrame(page, locale);
            await page.getByRole("button", { name: locale === "en" ? "Open project folder" : "打开项目文件夹" }).click();
            const toast = page.getByRole("alert").locator(".toast-text");
            await expect(toast).toHaveText(shown);
            await snap(`frame-toast-${locale}`);
            await page.clock.runFor(5500);
            await expect(toast).toBeVisible();
            await page.clock.runFor(600);
            await expect(toast).toHaveCount(0);
        });
    }

    test("refuses a second labelled operation while one runs, and any while the assistant runs", async ({ page, shell }) => {
        shell.projects = [project(6)];
        const folder = releasable();
        shell.handle("openProjectFolder", () => folder.answer);
        shell.handle("undo", () => project(7));
        await openFrame(page, "en");
        await page.getByRole("button", { name: "Open project folder" }).click();
        await expect(page.getByRole("status").filter({ hasText: "Open project folder…" })).toBeVisible();
        await expect(page.getByRole("button", { name: "Open project folder" })).toBeDisabled();

        expect(await callHandler(page, "undoLast")).toBe(false);
        expect(shell.callsOf("undo")).toEqual([]);
        await expect(page.getByRole("alert")).toHaveCount(0);
        folder.release();
        await expect(page.locator(".busy-pill")).toHaveCount(0);

        await callHandler(page, "setBusy", "agent");
        await expect(page.getByRole("button", { name: "Open project folder" })).toBeDisabled();
        await expect(page.locator(".busy-pill")).toHaveCount(0);
        expect(await callHandler(page, "undoLast")).toBe(false);
        await callHandler(page, "setBusy", "");
        expect(await callHandler(page, "undoLast")).toBe(true);
        expect(shell.callsOf("undo")).toEqual([{ id: "p1", revision: 6, uiLocale: "en" }]);
    });

    test("a drop with no project creates an untitled one and imports into it; an empty drop does nothing", async ({ page, shell }) => {
        shell.handle("createProject", (args) => ({ id: "p9", name: args.name, revision: 1, assets: [], timeline }));
        shell.handle("importAssetPaths", (args) => ({ id: "p9", name: "Untitled project", revision: 2, assets: [], timeline, paths: args.paths }));
        await openFrame(page, "en");
        await expect(page.getByRole("button", { name: "Choose project" })).toBeVisible();
        await expect.poll(() => shell.listenedEvents()).toContain("vantrel-file-drop");

        await shell.dropFiles("enter", ["/tmp/a.mp4"]);
        await shell.dropFiles("drop", []);
        await page.clock.runFor(100);
        expect(shell.callsOf("createProject")).toEqual([]);

        await shell.dropFiles("drop", ["/tmp/a.mp4", "/tmp/b 2.wav"]);
        await expect(page.getByRole("button", { name: "Untitled project" })).toBeVisible();
        expect(shell.callsOf("createProject")).toEqual([{ name: "Untitled project", uiLocale: "en" }]);
        expect(shell.callsOf("importAssetPaths")).toEqual([{ id: "p9", revision: 1, paths: ["/tmp/a.mp4", "/tmp/b 2.wav"], uiLocale: "en" }]);
    });
});

test("the top bar drags and maximises the window, but not from its buttons; the page has no context menu", async ({ page, shell }) => {
    shell.projects = [project(6)];
    await page.goto("/");
    const bar = page.locator(".top-bar");
    await expect(bar.getByRole("button", { name: "Trip" })).toBeVisible();
    const gestures = () => shell.calls.map((call) => call.command).filter((command) => command.startsWith("plugin:window|"));

    await bar.getByRole("button", { name: "Trip" }).dispatchEvent("mousedown", { button: 0, detail: 1 });
    await bar.click({ position: { x: 600, y: 20 }, button: "right" });
    expect(gestures()).toEqual([]);
    await bar.click({ position: { x: 600, y: 20 } });
    await expect.poll(gestures).toEqual(["plugin:window|start_dragging"]);
    await bar.dblclick({ position: { x: 600, y: 20 } });
    await expect.poll(gestures).toEqual(["plugin:window|start_dragging", "plugin:window|start_dragging", "plugin:window|toggle_maximize"]);

    const menuShown = await page.evaluate(() => document.body.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true })));
    expect(menuShown).toBe(false);
});

test.describe("export control and job card", () => {
    test("a running export shows its percentage beside a running transcription's card", async ({ page, shell, snap }) => {
        shell.projects = [project(6)];
        shell.jobs = [job({ progress: 0.42 })];
        await openFrame(page, "en");
        const progress = page.getByRole("button", { name: /^Exporting v6/ });
        await expect(progress).toContainText("Exporting v6 · 42%");
        await expect(progress).toHaveAccessibleDescription("Exporting project v6");
        shell.jobs = [job({ id: "t1", kind: "transcribe", message: "", progress: 0.3 })];
        await page.clock.runFor(1000);
        await expect(page.locator(".job-card")).toContainText("Transcribing");
        shell.jobs = [job({ progress: 0.42 }), job({ id: "t1", kind: "transcribe", progress: 0.3 })];
        await page.clock.runFor(1000);
        await expect(progress).toBeVisible();
        await expect(page.locator(".job-card")).toHaveCount(0);
        await snap("frame-export-running-en");
    });

    for (const locale of ["en", "zh"] as const) {
        test(`shows the job card and the running export in ${locale}`, async ({ page, shell, snap }) => {
            shell.projects = [project(6)];
            shell.jobs = [job({ id: "g1", kind: "graphics", progress: 0.6 }), job({ progress: 0.42 })];
            shell.handle("cancelJob", () => null);
            await openFrame(page, locale);
            const card = page.locator(".job-card");
            await expect(card).toContainText(locale === "en" ? "Rendering animation" : "正在渲染动画");
            await snap(`frame-job-card-${locale}`);
            await card.getByRole("button", { name: locale === "en" ? "Cancel animation render" : "取消动画渲染" }).click();
            await expect.poll(() => shell.callsOf("cancelJob")).toEqual([{ id: "g1", uiLocale: locale }]);
        });
    }

    test("draws the job card's progress in the accent and the top bar at its token's height", async ({ page, shell }) => {
        shell.projects = [project(6)];
        shell.jobs = [job({ id: "t1", kind: "transcribe", progress: 0.5 })];
        await openFrame(page, "en");
        const bar = page.locator(".job-card").getByRole("progressbar");
        await expect(bar).toHaveAttribute("aria-valuenow", "50");
        const drawn = await bar.evaluate((element) => {
            const fill = element.firstElementChild as HTMLElement;
            return { colour: getComputedStyle(fill).backgroundColor, share: fill.getBoundingClientRect().width / element.getBoundingClientRect().width };
        });
        expect(drawn).toEqual({ colour: "rgb(212, 245, 74)", share: 0.5 });
        const token = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--vt-size-app-topbar").trim());
        expect(token).toBe("52px");
        expect(await page.locator(".top-bar").evaluate((element) => element.getBoundingClientRect().height)).toBe(52);
    });

    test("a done export of an older render revision offers the old file and the current version", async ({ page, shell }) => {
        shell.projects = [project(8, "Trip", 8)];
        shell.jobs = [job({ status: "done", progress: 1, projectRevision: 6, renderRevision: 6, output: "/exports/trip-v6.mp4" })];
        shell.handle("exportVideo", () => null);
        await openFrame(page, "zh");
        await expect(page.getByRole("button", { name: "v6 文件" })).toHaveAccessibleDescription("/exports/trip-v6.mp4");
        const current = page.getByRole("button", { name: "导出当前版本" });
        await expect(current).toHaveAccessibleDescription("当前项目为 v8，上次导出为 v6");
        await current.click();
        await expect.poll(() => shell.callsOf("exportVideo")).toEqual([{ id: "p1", uiLocale: "zh" }]);
    });

    test("a done current export is dismissed after 8 s", async ({ page, shell }) => {
        shell.projects = [project(6)];
        shell.jobs = [job({ status: "done", progress: 1, output: "/exports/trip.mp4" })];
        await openFrame(page, "en");
        const done = page.getByRole("button", { name: /v6 Exported · view file/ });
        await expect(done).toHaveAccessibleDescription("/exports/trip.mp4");
        await page.clock.runFor(7500);
        await expect(done).toBeVisible();
        await page.clock.runFor(600);
        await expect(done).toHaveCount(0);
        await expect(page.getByRole("button", { name: "Export video" })).toBeEnabled();
    });

    test("a transcription that failed before the page loaded is reported once", async ({ page, shell }) => {
        shell.projects = [project(6)];
        shell.jobs = [job({ kind: "transcribe", status: "error", error: "识别失败：未检测到语音" })];
        await openFrame(page, "en");
        const toast = page.getByRole("alert").locator(".toast-text");
        await expect(toast).toHaveText("No speech was recognized. Check the selected tracks and try transcribing again.");
        await page.clock.runFor(6100);
        await expect(toast).toHaveCount(0);
        await page.clock.runFor(3000);
        await expect.poll(() => shell.callsOf("refresh").length).toBeGreaterThanOrEqual(8);
        await expect(toast).toHaveCount(0);
    });
});

test.describe("start-up and failure screens", () => {
    test("a failing bootstrap shows its text on the loading screen, then the opening line after 6 s", async ({ page, shell, snap }) => {
        shell.handle("bootstrap", () => {
            throw "项目目录不可用";
        });
        await openFrame(page, "zh");
        await expect(page.locator(".loading-screen__status")).toHaveText("项目目录不可用");
        await snap("loading-failure-zh");
        await page.clock.runFor(6100);
        await expect(page.locator(".loading-screen__status")).toHaveText("正在打开项目…");
        await page.clock.runFor(2000);
        await expect(page.locator(".loading-screen")).toBeVisible();
    });

    test("without the shell the page shows the development notice", async ({ page, snap }) => {
        await page.addInitScript(() => delete window.__VANTREL_SHELL__);
        await page.addInitScript(() => localStorage.setItem("vantrel.locale", "en"));
        await page.goto("/");
        await expect(page.getByText("This is vantrel's interface development server; it has no editing features.")).toBeVisible();
        await snap("dev-server-notice-en");
    });

    for (const locale of ["en", "zh"] as const) {
        test(`a screen that throws shows the failure screen in ${locale}`, async ({ page, snap }) => {
            await openFrame(page, locale, "?throw");
            await expect(page.getByRole("heading")).toHaveText(locale === "en" ? "The interface can't be shown right now" : "界面暂时无法显示");
            await expect(page.getByRole("button", { name: locale === "en" ? "Reload" : "重新加载" })).toBeVisible();
            expect(await page.evaluate(() => window.__vantrelError)).toContain("未知操作 frobnicate");
            await page.getByText(locale === "en" ? "Error details" : "错误信息").click();
            await expect(page.locator("pre")).toHaveText(locale === "en" ? "Unknown operation frobnicate" : "未知操作 frobnicate");
            await snap(`failure-screen-${locale}`);
        });
    }
});
