import type { Page } from "@playwright/test";
import type { FakeShell } from "../support/fake-shell";
import { expect, test } from "../support/fixtures";
import { openFrame, pageEvents, recordPageEvents, startTime, openProject } from "../support/frame-page";

test.beforeEach(({ shell }) => {
    shell.projects = [openProject];
});

const site = "https://cloud.example";
const signedOut = { url: site, connected: false };
const signedIn = (fields: Record<string, unknown> = {}) => ({
    url: site,
    connected: true,
    id: "u1",
    name: "Lin Mei",
    email: "lin@example.com",
    balance: 1234.5,
    ...fields,
});
const inAMinute = new Date(startTime.getTime() + 60_000).toISOString();
const login = (expiresAt = inAMinute) => ({ url: `${site}/desktop-connect?request=r1`, code: "KX7-4QP", expiresAt });

/** The cloud side of the backend: the account `account()` answers, a login, polls still pending. */
function scriptCloud(shell: FakeShell, account: () => unknown = () => signedOut) {
    shell.handle("cloudAccount", account);
    shell.handle("cloudLogin", () => login());
    shell.handle("cloudLoginPoll", () => ({ pending: true }));
    shell.handle("cloudDisconnect", () => signedOut);
    shell.handle("openUrl", () => null);
}

const dispatch = (page: Page, name: string, detail?: unknown) =>
    page.evaluate(({ name, detail }) => window.dispatchEvent(new CustomEvent(name, { detail })), { name, detail });

const topBar = (page: Page) => page.locator(".top-bar");

test.describe("account", () => {
    for (const locale of ["en", "zh"] as const) {
        test(`signs in through the browser and stays open on the account, in ${locale}`, async ({ page, shell, snap }) => {
            let account: unknown = signedOut;
            scriptCloud(shell, () => account);
            await openFrame(page, locale);
            await recordPageEvents(page, "vantrel-cloud-changed");
            await topBar(page)
                .getByRole("button", { name: locale === "en" ? "Sign in" : "登录" })
                .click();
            const dialog = page.getByRole("dialog");
            await expect(dialog).toHaveAccessibleName(locale === "en" ? "Sign in to Vantrel" : "登录 Vantrel");
            await snap(`account-signed-out-${locale}`);

            await dialog.getByRole("button", { name: locale === "en" ? "Sign in on the website" : "在官网登录" }).click();
            await expect(dialog).toContainText("KX7-4QP");
            await expect.poll(() => shell.callsOf("openUrl")).toEqual([{ url: login().url, uiLocale: locale }]);
            await snap(`account-pending-${locale}`);

            await page.clock.runFor(1999);
            expect(shell.callsOf("cloudLoginPoll")).toHaveLength(0);
            await page.clock.runFor(1);
            await expect.poll(() => shell.callsOf("cloudLoginPoll").length).toBe(1);
            account = signedIn();
            shell.handle("cloudLoginPoll", () => account);
            await page.clock.runFor(2000);
            await expect(dialog).toHaveAccessibleName(locale === "en" ? "Account" : "账户");
            await expect(dialog.locator(".account-credits__balance strong")).toHaveText("1,234.5");
            await expect(dialog).toContainText("lin@example.com");
            await expect(topBar(page)).toContainText(locale === "en" ? "1,234.5 credits" : "1,234.5 积分");
            expect(await pageEvents(page, "vantrel-cloud-changed")).toContainEqual({ source: "" });
            await snap(`account-signed-in-${locale}`);
        });
    }

    test("a login started from the agent picker closes the dialog when it completes and says so", async ({ page, shell }) => {
        scriptCloud(shell);
        await openFrame(page, "en");
        await recordPageEvents(page, "vantrel-cloud-changed");
        await dispatch(page, "vantrel-start-login", { source: "agent-picker" });
        const dialog = page.getByRole("dialog", { name: "Sign in to Vantrel" });
        await expect(dialog).toContainText("KX7-4QP");
        // One login at a time: a second request while one is pending starts nothing.
        await dispatch(page, "vantrel-start-login", { source: "agent-picker" });
        await dialog.getByRole("button", { name: "Open the sign-in page again" }).click();
        await expect.poll(() => shell.callsOf("openUrl").length).toBe(2);
        expect(shell.callsOf("cloudLogin")).toHaveLength(1);

        shell.handle("cloudAccount", () => signedIn());
        shell.handle("cloudLoginPoll", () => signedIn());
        await page.clock.runFor(2000);
        await expect(dialog).toHaveCount(0);
        expect(await pageEvents(page, "vantrel-cloud-changed")).toContainEqual({ source: "agent-picker" });
        await expect(topBar(page)).toContainText("1,234.5 credits");
    });

    test("closing the dialog leaves the login polling until it completes", async ({ page, shell }) => {
        scriptCloud(shell);
        await openFrame(page, "en");
        await recordPageEvents(page, "vantrel-cloud-changed");
        await dispatch(page, "vantrel-start-login");
        await expect(page.getByRole("dialog")).toContainText("KX7-4QP");
        await page.keyboard.press("Escape");
        await expect(page.getByRole("dialog")).toHaveCount(0);

        shell.handle("cloudAccount", () => signedIn());
        shell.handle("cloudLoginPoll", () => signedIn());
        await page.clock.runFor(2000);
        await expect(topBar(page)).toContainText("1,234.5 credits");
        expect(await pageEvents(page, "vantrel-cloud-changed")).toContainEqual({ source: "" });
        await expect(page.getByRole("dialog")).toHaveCount(0);
    });

    test("a login whose time has passed ends at the next poll without asking the backend", async ({ page, shell }) => {
        scriptCloud(shell);
        shell.handle("cloudLogin", () => login(new Date(startTime.getTime() + 2000).toISOString()));
        await openFrame(page, "en");
        await dispatch(page, "vantrel-open-account");
        const dialog = page.getByRole("dialog");
        await dialog.getByRole("button", { name: "Sign in on the website" }).click();
        await expect(dialog).toContainText("KX7-4QP");
        await page.clock.runFor(2000);
        await expect(dialog.getByRole("alert")).toHaveText("Your sign-in request expired. Please sign in again.");
        await expect(dialog.getByRole("button", { name: "Sign in on the website" })).toBeEnabled();
        expect(shell.callsOf("cloudLoginPoll")).toHaveLength(0);
        await page.clock.runFor(4000);
        expect(shell.callsOf("cloudLoginPoll")).toHaveLength(0);
    });

    test("a failed start or poll is shown and leaves no login pending", async ({ page, shell }) => {
        scriptCloud(shell);
        shell.handle("cloudLogin", () => {
            throw "无法连接 Vantrel 云服务";
        });
        await openFrame(page, "zh");
        await dispatch(page, "vantrel-open-account");
        const dialog = page.getByRole("dialog");
        await dialog.getByRole("button", { name: "在官网登录" }).click();
        await expect(dialog.getByRole("alert")).toHaveText("无法连接 Vantrel 云服务");

        shell.handle("cloudLogin", () => login());
        shell.handle("cloudLoginPoll", () => {
            throw "请重新发起账户连接";
        });
        await dialog.getByRole("button", { name: "在官网登录" }).click();
        await expect(dialog).toContainText("KX7-4QP");
        await expect(dialog.getByRole("alert")).toHaveCount(0);
        await page.clock.runFor(2000);
        await expect(dialog.getByRole("alert")).toHaveText("请重新发起账户连接");
        await expect(dialog).not.toContainText("KX7-4QP");
    });

    test("reads the account again on focus and when other screens say it changed", async ({ page, shell }) => {
        let balance: number | undefined = 10;
        scriptCloud(shell, () => signedIn({ balance }));
        await openFrame(page, "en");
        const button = topBar(page).locator(".account-button");
        await expect(button).toHaveAccessibleDescription("Account");
        await expect(button).toHaveText("10 credits");
        for (const [name, next] of [
            ["vantrel-credits-changed", 8],
            ["vantrel-cloud-changed", 7.256],
            ["focus", undefined],
        ] as const) {
            balance = next;
            await dispatch(page, name);
            await expect(button).toHaveText(`${next === undefined ? "—" : next === 7.256 ? "7.26" : next} credits`);
        }
        shell.handle("cloudAccount", () => {
            throw "云服务响应无效";
        });
        await dispatch(page, "vantrel-open-account");
        const dialog = page.getByRole("dialog", { name: "Account" });
        await expect(dialog.getByRole("alert")).toHaveText("Invalid response from the cloud service");
        await expect(dialog.locator(".account-credits__balance strong")).toHaveText("—");
    });

    for (const locale of ["en", "zh"] as const) {
        test(`opens the website's pages for the account's address, in ${locale}`, async ({ page, shell }) => {
            scriptCloud(shell, () => signedIn());
            await openFrame(page, locale);
            await dispatch(page, "vantrel-open-account");
            const dialog = page.getByRole("dialog");
            const prefix = `${site}${locale === "zh" ? "/zh" : ""}`;
            const pages =
                locale === "en"
                    ? [
                          ["View plans", "/pricing"],
                          ["Account center", "/settings"],
                          ["Credit history", "/settings/credits"],
                      ]
                    : [
                          ["查看套餐", "/pricing"],
                          ["账户中心", "/settings"],
                          ["积分记录", "/settings/credits"],
                      ];
            for (const [name] of pages) await dialog.getByRole("button", { name }).click();
            await expect.poll(() => shell.callsOf("openUrl").map((call) => call.url)).toEqual(pages.map(([, path]) => `${prefix}${path}`));
        });
    }

    test("signs out, reads the account again and says so", async ({ page, shell }) => {
        let account: unknown = signedIn();
        scriptCloud(shell, () => account);
        shell.handle("cloudDisconnect", () => {
            account = signedOut;
            return signedOut;
        });
        await openFrame(page, "en");
        await recordPageEvents(page, "vantrel-cloud-changed");
        await topBar(page).locator(".account-button").click();
        await page.getByRole("dialog").getByRole("button", { name: "Sign out" }).click();
        await expect(page.getByRole("dialog")).toHaveAccessibleName("Sign in to Vantrel");
        await expect(topBar(page).getByRole("button", { name: "Sign in" })).toBeVisible();
        expect(await pageEvents(page, "vantrel-cloud-changed")).toEqual([null]);
    });
});
