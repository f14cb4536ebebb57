import type { Page } from "@playwright/test";
import type { FakeShell } from "../support/fake-shell";
import { expect, test } from "../support/fixtures";
import { openFrame, settle, startTime, openProject } from "../support/frame-page";

test.beforeEach(({ shell }) => {
    shell.projects = [openProject];
});

const firstCheckDelay = 15_000;
const sixHours = 21_600_000;
const megabyte = 1024 * 1024;

const status = (fields: Record<string, unknown>) => ({ phase: "idle", version: null, notes: null, downloaded: 0, total: null, error: null, ...fields });

/** A backend whose update operations answer `answer` (idle by default) and count their calls. */
function scriptUpdates(shell: FakeShell, answer: () => unknown = () => status({})) {
    for (const operation of ["updateStatus", "checkUpdate", "downloadUpdate", "cancelUpdateDownload", "installUpdate"]) shell.handle(operation, answer);
}

async function openWithUpdates(page: Page, shell: FakeShell, locale: "en" | "zh" = "en") {
    await openFrame(page, locale);
    // The page listens for the status and for the menu's check one after the other.
    await expect.poll(() => shell.listenedEvents()).toEqual(expect.arrayContaining(["update-status", "check-update"]));
}

const pushStatus = (shell: FakeShell, fields: Record<string, unknown>) => shell.emit("update-status", status(fields));

test.describe("update controller", () => {
    test("downloads each version by itself once, and never while an error stands", async ({ page, shell }) => {
        scriptUpdates(shell);
        await openWithUpdates(page, shell);
        const downloads = async () => {
            await settle(page);
            return shell.callsOf("downloadUpdate").length;
        };

        await pushStatus(shell, { phase: "available", version: "1.2.3" });
        expect(await downloads()).toBe(1);
        await pushStatus(shell, { phase: "available", version: "1.2.3" });
        expect(await downloads()).toBe(1);
        await pushStatus(shell, { phase: "available", version: "1.2.4" });
        expect(await downloads()).toBe(2);

        await pushStatus(shell, { phase: "available", version: "1.2.5", error: "Download request failed" });
        expect(await downloads()).toBe(2);
        await pushStatus(shell, { phase: "available", version: "1.2.5" });
        expect(await downloads()).toBe(3);

        // A failed operation's own error holds downloads back too, until the next operation clears it.
        shell.handle("checkUpdate", () => {
            throw "Desktop is unavailable";
        });
        await shell.emit("check-update", null);
        await expect(page.getByRole("dialog", { name: "Software update" }).getByRole("alert")).toHaveText("Desktop is unavailable");
        await pushStatus(shell, { phase: "available", version: "1.2.6" });
        expect(await downloads()).toBe(3);
        shell.handle("checkUpdate", () => status({ phase: "available", version: "1.2.6" }));
        await shell.emit("check-update", null);
        await expect.poll(() => shell.callsOf("downloadUpdate").length).toBe(4);
    });

    test("checks 15 s after start, then every 6 h, and on focus once the last check is 6 h old", async ({ page, shell }) => {
        scriptUpdates(shell);
        await openWithUpdates(page, shell);
        const checks = async () => {
            await settle(page);
            return shell.callsOf("checkUpdate").length;
        };
        const focus = () => page.evaluate(() => window.dispatchEvent(new Event("focus")));

        // The clock stands 1 s after its start while the page connects.
        await page.clock.runFor(firstCheckDelay - 1);
        expect(await checks()).toBe(0);
        await page.clock.runFor(1);
        expect(await checks()).toBe(1);
        await expect(page.getByRole("dialog")).toHaveCount(0);

        // Jumps fire each due timer once, so the one-second refresh does not run 21,600 times.
        await page.clock.fastForward(sixHours - 1);
        expect(await checks()).toBe(1);
        await focus();
        expect(await checks()).toBe(1);
        await page.clock.fastForward(1);
        expect(await checks()).toBe(2);

        // The machine slept: time moved on without the timers.
        const lastCheck = startTime.getTime() + 1000 + firstCheckDelay + sixHours;
        await page.clock.setSystemTime(lastCheck + sixHours - 1);
        await focus();
        expect(await checks()).toBe(2);
        await page.clock.setSystemTime(lastCheck + sixHours);
        await focus();
        expect(await checks()).toBe(3);
    });

    test("a focus before the first check checks at once; the menu's check opens the dialog", async ({ page, shell }) => {
        scriptUpdates(shell, () => status({ phase: "current" }));
        await openWithUpdates(page, shell);
        await page.evaluate(() => window.dispatchEvent(new Event("focus")));
        await expect.poll(() => shell.callsOf("checkUpdate").length).toBe(1);
        await expect(page.getByRole("dialog")).toHaveCount(0);

        await shell.emit("check-update", null);
        const dialog = page.getByRole("dialog", { name: "Software update" });
        await expect(dialog).toContainText("Up to date");
        await expect(dialog).toContainText("Current version v0.10.15");
        expect(shell.callsOf("checkUpdate")).toHaveLength(2);
    });

    for (const locale of ["en", "zh"] as const) {
        test(`the ready notice and the dialog while downloading and when ready, in ${locale}`, async ({ page, shell, snap }) => {
            const notes = "Faster exports.\nCaptions keep their style.";
            scriptUpdates(shell, () => status({ phase: "downloading", version: "1.2.3", notes, downloaded: 4.2 * megabyte, total: 10 * megabyte }));
            await openWithUpdates(page, shell, locale);
            await shell.emit("check-update", null);
            const dialog = page.getByRole("dialog");
            await expect(dialog.getByRole("progressbar")).toHaveAttribute("aria-valuenow", "42");
            await expect(dialog).toContainText("42% · 4.2 MB / 10.0 MB");
            await snap(`update-downloading-${locale}`);

            await pushStatus(shell, { phase: "ready", version: "1.2.3", notes, downloaded: 10 * megabyte, total: 10 * megabyte });
            await expect(dialog.getByRole("button", { name: locale === "en" ? "Install and restart" : "安装并重启" })).toBeEnabled();
            await snap(`update-ready-${locale}`);

            await dialog.getByRole("button", { name: locale === "en" ? "Later" : "稍后" }).click();
            await expect(dialog).toHaveCount(0);
            // Closing the dialog in "ready" dismissed 1.2.3's notice; a newer version has its own.
            await pushStatus(shell, { phase: "ready", version: "1.2.4" });
            const notice = page.locator(".update-notice");
            await expect(notice).toContainText(
                locale === "en" ? "Version 1.2.4 is downloaded. Install when convenient." : "新版 v1.2.4 已下载，可在方便时安装。",
            );
            await snap(`update-ready-notice-${locale}`);
        });
    }

    test("the ready notice stays away for a version after its close mark or after the dialog closed in ready", async ({ page, shell }) => {
        scriptUpdates(shell);
        await openWithUpdates(page, shell);
        const notice = page.locator(".update-notice");

        await pushStatus(shell, { phase: "ready", version: "1.2.3" });
        await notice.getByRole("button", { name: "Dismiss notification" }).click();
        await expect(notice).toHaveCount(0);
        await pushStatus(shell, { phase: "ready", version: "1.2.3" });
        await settle(page);
        await expect(notice).toHaveCount(0);

        await pushStatus(shell, { phase: "ready", version: "1.2.4" });
        await notice.getByRole("button", { name: "View update" }).click();
        const dialog = page.getByRole("dialog", { name: "Software update" });
        await expect(dialog).toContainText("Update downloaded · v1.2.4");
        await expect(notice).toHaveCount(0);
        await page.keyboard.press("Escape");
        await expect(dialog).toHaveCount(0);
        await pushStatus(shell, { phase: "ready", version: "1.2.4" });
        await settle(page);
        await expect(notice).toHaveCount(0);
    });

    test("installing cannot be closed, and installing waits while work would be lost", async ({ page, shell }) => {
        scriptUpdates(shell, () => status({ phase: "ready", version: "1.2.3" }));
        shell.projects = [{ id: "p1", name: "Trip", revision: 1, assets: [] }];
        shell.jobs = [{ id: "j1", projectId: "p1", kind: "transcribe", status: "running", progress: 0.5 }];
        let finishInstall: (answer: unknown) => void = () => undefined;
        shell.handle("installUpdate", () => new Promise((resolve) => (finishInstall = resolve)));
        await openWithUpdates(page, shell);
        await shell.emit("check-update", null);
        const dialog = page.getByRole("dialog", { name: "Software update" });
        const install = dialog.getByRole("button", { name: "Install and restart" });
        await expect(dialog).toContainText("Save your edits and wait for running tasks to finish before installing.");
        await expect(install).toBeDisabled();

        shell.jobs = [];
        await page.clock.runFor(1000);
        await expect(dialog).toContainText("Installing the update closes and restarts Vantrel.");
        await install.click();
        await pushStatus(shell, { phase: "installing", version: "1.2.3" });
        await expect(dialog).toContainText("Installing update… · v1.2.3");
        await expect(dialog.getByRole("button", { name: "Later" })).toBeDisabled();

        await page.keyboard.press("Escape");
        await page.mouse.click(10, 400);
        await dialog.getByRole("button", { name: "Dismiss notification" }).click();
        await expect(dialog).toBeVisible();

        finishInstall(status({ phase: "ready", version: "1.2.3", error: "Install failed: disk full" }));
        await expect(dialog.getByRole("alert")).toHaveText("Install failed: disk full");
        await page.mouse.click(10, 400);
        await expect(dialog).toHaveCount(0);
    });

    for (const [name, total, shown] of [
        ["an unknown size", null, "3.5 MB"],
        ["a size of 0", 0, "3.5 MB"],
        ["a known size", 7 * megabyte, "50% · 3.5 MB / 7.0 MB"],
        ["more received than announced", 3 * megabyte, "100% · 3.5 MB / 3.0 MB"],
    ] as const) {
        test(`download progress with ${name} reads "${shown}"`, async ({ page, shell }) => {
            scriptUpdates(shell, () => status({ phase: "downloading", version: "1.2.3", downloaded: 3.5 * megabyte, total }));
            await openWithUpdates(page, shell);
            await shell.emit("check-update", null);
            const dialog = page.getByRole("dialog");
            await expect(dialog.locator(".update-dialog__progress-text")).toHaveText(shown);
            await expect(dialog.getByRole("progressbar", { name: "Download progress" })).toHaveCount(total ? 1 : 0);
            await dialog.getByRole("button", { name: "Cancel download" }).click();
            await expect.poll(() => shell.callsOf("cancelUpdateDownload").length).toBe(1);
            await dialog.getByRole("button", { name: "Download in background" }).click();
            await expect(dialog).toHaveCount(0);
        });
    }
});
