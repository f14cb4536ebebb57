import type { Page } from "@playwright/test";
import type { FakeShell } from "../support/fake-shell";
import { expect, test } from "../support/fixtures";
import { openFrame, openProject } from "../support/frame-page";

test.beforeEach(({ shell }) => {
    shell.projects = [openProject];
});

const defaultDirectory = "/home/lin/Vantrel/projects";
const storage = (directory = defaultDirectory) => ({ directory, defaultDirectory });

/** Answers that `release` hands out when the test decides. */
function heldAnswers() {
    const waiting: ((value: unknown) => void)[] = [];
    return {
        answer: () => new Promise((resolve) => waiting.push(resolve)),
        release: (value: unknown) => waiting.shift()?.(value),
    };
}

function scriptSettings(shell: FakeShell) {
    shell.handle("analyticsPreference", () => ({ enabled: true }));
    shell.handle("setAnalyticsPreference", (args) => ({ enabled: args.enabled }));
    shell.handle("projectStorage", () => storage());
    shell.handle("chooseProjectDirectory", () => null);
    shell.handle("resetProjectDirectory", () => storage());
}

const openSettings = async (page: Page, name = "Settings") => {
    await page.locator(".top-bar").getByRole("button", { name }).click();
    return page.getByRole("dialog", { name });
};

test.describe("settings", () => {
    for (const locale of ["en", "zh"] as const) {
        test(`shows its rows in ${locale}, the default location's reset disabled`, async ({ page, shell, snap }) => {
            scriptSettings(shell);
            await openFrame(page, locale);
            const dialog = await openSettings(page, locale === "en" ? "Settings" : "设置");
            await expect(dialog.getByText(defaultDirectory)).toBeVisible();
            await expect(dialog.getByRole("button", { name: locale === "en" ? "Restore default location" : "恢复默认位置" })).toBeDisabled();
            await expect(dialog.getByRole("checkbox")).toBeChecked();
            await expect(dialog).toContainText("0.10.15");
            await snap(`settings-${locale}`);
        });
    }

    test("a chosen folder replaces the location, a cancelled one changes nothing, and the reset returns to the default", async ({ page, shell }) => {
        scriptSettings(shell);
        await openFrame(page, "en");
        const dialog = await openSettings(page);
        const choose = dialog.getByRole("button", { name: "Choose folder" });
        const reset = dialog.getByRole("button", { name: "Restore default location" });
        await expect(dialog.getByText(defaultDirectory)).toBeVisible();

        await choose.click();
        await expect.poll(() => shell.callsOf("chooseProjectDirectory").length).toBe(1);
        await expect(dialog.getByText(defaultDirectory)).toBeVisible();
        await expect(reset).toBeDisabled();

        const choice = heldAnswers();
        shell.handle("chooseProjectDirectory", choice.answer);
        await choose.click();
        await expect(dialog.getByRole("button", { name: "Saving…" })).toBeDisabled();
        await expect(reset).toBeDisabled();
        await expect.poll(() => shell.callsOf("chooseProjectDirectory").length).toBe(2);
        choice.release(storage("/media/work/Vantrel"));
        await expect(dialog.getByText("/media/work/Vantrel")).toHaveAttribute("data-hint", "/media/work/Vantrel");
        await expect(reset).toBeEnabled();

        await reset.click();
        await expect(dialog.getByText(defaultDirectory)).toBeVisible();
        await expect(reset).toBeDisabled();

        shell.handle("chooseProjectDirectory", () => {
            throw "项目保存位置正在修改，请重试";
        });
        await choose.click();
        await expect(dialog.getByRole("alert")).toHaveText("The project location is being changed. Try again.");
    });

    test("reads the location at each opening and drops an answer that arrives after closing", async ({ page, shell }) => {
        scriptSettings(shell);
        const reads = heldAnswers();
        shell.handle("projectStorage", reads.answer);
        await openFrame(page, "en");
        let dialog = await openSettings(page);
        await expect(dialog).toContainText("Reading the location…");
        await expect(dialog.getByRole("button", { name: "Choose folder" })).toBeDisabled();
        await page.keyboard.press("Escape");
        await expect(dialog).toHaveCount(0);

        dialog = await openSettings(page);
        await expect.poll(() => shell.callsOf("projectStorage").length).toBe(2);
        reads.release(storage("/old/answer"));
        await expect(dialog).toContainText("Reading the location…");
        reads.release(storage("/new/answer"));
        await expect(dialog.getByText("/new/answer")).toBeVisible();
    });

    test("the usage switch is on until the answer, shows what the backend stored, and keeps its state when saving fails", async ({ page, shell }) => {
        scriptSettings(shell);
        const preference = heldAnswers();
        shell.handle("analyticsPreference", preference.answer);
        await openFrame(page, "en");
        const dialog = await openSettings(page);
        const usage = dialog.getByRole("checkbox", { name: "Usage statistics" });
        await expect(usage).toBeChecked();
        preference.release({ enabled: false });
        await expect(usage).not.toBeChecked();

        shell.handle("setAnalyticsPreference", () => {
            throw "统计设置无效";
        });
        await usage.click();
        await expect(dialog.getByRole("alert")).toHaveText("Invalid analytics setting");
        await expect(usage).not.toBeChecked();
        expect(shell.callsOf("setAnalyticsPreference")).toEqual([{ enabled: true, uiLocale: "en" }]);

        shell.handle("setAnalyticsPreference", (args) => ({ enabled: args.enabled }));
        await usage.click();
        await expect(usage).toBeChecked();
        // The answer was read once, when the frame started: reopening keeps the stored choice.
        await page.keyboard.press("Escape");
        await expect(usage).toHaveCount(0);
        await openSettings(page);
        await expect(usage).toBeChecked();
        expect(shell.callsOf("analyticsPreference")).toHaveLength(1);
    });

    test("the language applies at once, and checking for updates closes the settings for the update dialog", async ({ page, shell }) => {
        scriptSettings(shell);
        shell.handle("updateStatus", () => ({ phase: "idle", downloaded: 0 }));
        shell.handle("checkUpdate", () => ({ phase: "current", downloaded: 0 }));
        await openFrame(page, "en");
        const dialog = await openSettings(page);
        await dialog.getByRole("combobox", { name: "Interface language" }).selectOption("zh");
        await expect(page.getByRole("dialog", { name: "设置" })).toContainText("项目保存位置");
        await page.getByRole("dialog").getByRole("button", { name: "检查更新" }).click();
        await expect(page.getByRole("dialog", { name: "软件更新" })).toContainText("已是最新版本");
        await expect(page.getByRole("dialog")).toHaveCount(1);
        expect(shell.callsOf("checkUpdate")).toHaveLength(1);
    });
});
