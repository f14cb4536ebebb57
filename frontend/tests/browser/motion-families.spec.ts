import { expect, test } from "../support/fixtures";

// The family designs side by side, in both locales, at the start, the middle and the end, and settled with the most items.
for (const locale of ["en", "zh"] as const) {
    for (const [at, items] of [
        ["start", ""],
        ["middle", ""],
        ["end", ""],
        ["settled", "most"],
    ] as const) {
        test(`draws the family designs at the ${at}${items ? " with the most items" : ""} (${locale})`, async ({ page, snap }) => {
            const errors: string[] = [];
            page.on("pageerror", (error) => errors.push(error.message));
            page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
            await page.addInitScript((chosen) => localStorage.setItem("vantrel.locale", chosen), locale);
            await page.goto(`/__fixtures__/motion-families.html?at=${at}&items=${items}`);
            await expect(page.locator("main")).toHaveAttribute("data-locale", locale);
            await expect(page.locator("[data-row]")).toHaveCount(15);
            await page.setViewportSize({ width: 1480, height: await page.evaluate(() => document.documentElement.scrollHeight) });
            await page.evaluate(() => document.fonts.ready);
            await snap(`motion-families-${at}${items ? `-${items}-items` : ""}-${locale}`);
            expect(errors).toEqual([]);
        });
    }
}
