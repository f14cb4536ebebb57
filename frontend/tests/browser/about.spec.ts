import type { Page } from "@playwright/test";
import { expect, test } from "../support/fixtures";
import { openFrame, openProject } from "../support/frame-page";

test.beforeEach(({ shell }) => {
    shell.projects = [openProject];
});

const focusedName = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent ?? "");

test.describe("About dialog", () => {
    for (const locale of ["en", "zh"] as const) {
        test(`opens from the menu with the icon, the version and the preview channel, in ${locale}`, async ({ page, shell, snap }) => {
            await openFrame(page, locale);
            await expect.poll(() => shell.listenedEvents()).toContain("show-about");
            await shell.emit("show-about", null);
            const dialog = page.getByRole("dialog", { name: locale === "en" ? "About Vantrel" : "关于 Vantrel" });
            await expect(dialog).toContainText("v0.10.15");
            await expect(dialog).toContainText(locale === "en" ? "Desktop preview" : "桌面预览版");
            await expect(dialog).toContainText(locale === "en" ? "Edit the same project together with AI" : "和 AI 一起剪辑同一个项目");
            await expect.poll(() => dialog.locator("img.about-dialog__icon").evaluate((image: HTMLImageElement) => image.naturalWidth)).toBe(128);
            await snap(`about-${locale}`);
        });
    }

    test("keeps focus inside, closes on Escape and the backdrop, and gives focus back", async ({ page, shell }) => {
        await openFrame(page, "en");
        await expect.poll(() => shell.listenedEvents()).toContain("show-about");
        const gear = page.locator(".top-bar").getByRole("button", { name: "Settings" });
        const dialog = page.getByRole("dialog", { name: "About Vantrel" });

        await gear.focus();
        await shell.emit("show-about", null);
        await expect.poll(() => focusedName(page)).toBe("Close About");
        await page.keyboard.press("Tab");
        await expect.poll(() => focusedName(page)).toBe("Check for updates");
        await page.keyboard.press("Tab");
        await expect.poll(() => focusedName(page)).toBe("Close About");
        await page.keyboard.press("Shift+Tab");
        await expect.poll(() => focusedName(page)).toBe("Check for updates");

        // Focus lost to the page (a click on plain text) still leaves the keys to the dialog.
        await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
        await page.keyboard.press("Tab");
        await expect.poll(() => focusedName(page)).toBe("Close About");
        await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
        await page.keyboard.press("Escape");
        await expect(dialog).toHaveCount(0);
        await expect(gear).toBeFocused();

        await shell.emit("show-about", null);
        await dialog.getByText("Desktop preview").click();
        await expect(dialog).toBeVisible();
        await page.mouse.click(20, 700);
        await expect(dialog).toHaveCount(0);

        await shell.emit("show-about", null);
        await dialog.getByRole("button", { name: "Close About" }).click();
        await expect(dialog).toHaveCount(0);
    });

    test("checking for updates closes it and opens the update dialog with a check", async ({ page, shell }) => {
        shell.handle("updateStatus", () => ({ phase: "idle", downloaded: 0 }));
        shell.handle("checkUpdate", () => ({ phase: "current", downloaded: 0 }));
        await openFrame(page, "en");
        await expect.poll(() => shell.listenedEvents()).toContain("show-about");
        await shell.emit("show-about", null);
        await page.getByRole("dialog", { name: "About Vantrel" }).getByRole("button", { name: "Check for updates" }).click();
        await expect(page.getByRole("dialog", { name: "Software update" })).toContainText("Up to date");
        await expect(page.getByRole("dialog")).toHaveCount(1);
        expect(shell.callsOf("checkUpdate")).toHaveLength(1);
    });
});
