import { expect, test } from "../support/fixtures";

test("the language selector switches the page's texts at once, and so does another page's choice", async ({ page, context }) => {
    await page.goto("/__fixtures__/language.html");
    const selector = page.getByLabel("Interface language").or(page.getByLabel("界面语言"));
    await selector.selectOption("zh");
    await expect(page.locator("#page-text")).toHaveText("正在打开项目…");
    await expect(page.locator("#backend-message")).toHaveText("未知操作 frobnicate");
    await expect(page.getByText("界面语言")).toBeVisible();

    await selector.selectOption("en");
    await expect(page.locator("#page-text")).toHaveText("Opening project…");
    await expect(page.locator("#backend-message")).toHaveText("Unknown operation frobnicate");
    await expect(page.getByText("Interface language")).toBeVisible();
    expect(await page.evaluate(() => localStorage.getItem("vantrel.locale"))).toBe("en");

    const other = await context.newPage();
    await other.goto("/__fixtures__/language.html");
    await other.evaluate(() => localStorage.setItem("vantrel.locale", "zh"));
    await expect(page.locator("#page-text")).toHaveText("正在打开项目…");
    await expect(page.locator("main")).toHaveAttribute("data-locale", "zh");
    await expect(page.getByLabel("界面语言")).toHaveValue("zh");
    await other.close();
});
