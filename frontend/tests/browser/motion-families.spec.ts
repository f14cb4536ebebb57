import { expect, test } from "../support/fixtures";

// The family designs side by side, in both locales, at the start, the middle and the end.
for (const locale of ["en", "zh"] as const) {
    for (const at of ["start", "middle", "end"] as const) {
        test(`draws the family designs at the ${at} (${locale})`, async ({ page, snap }) => {
            const errors: string[] = [];
            page.on("pageerror", (error) => errors.push(error.message));
            page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
            await page.addInitScript((chosen) => localStorage.setItem("vantrel.locale", chosen), locale);
            await page.goto(`/__fixtures__/motion-families.html?at=${at}`);
            await expect(page.locator("main")).toHaveAttribute("data-locale", locale);
            await expect(page.locator("[data-row]")).toHaveCount(15);
            await page.setViewportSize({ width: 1480, height: await page.evaluate(() => document.documentElement.scrollHeight) });
            await page.evaluate(() => document.fonts.ready);
            await snap(`motion-families-${at}-${locale}`);
            expect(errors).toEqual([]);
        });
    }
}
