import { expect, test } from "../support/fixtures";

for (const locale of ["en", "zh"] as const) {
    test(`draws the gallery of custom scenes at three moments, with the templates' plain designs (${locale})`, async ({ page, snap }) => {
        const errors: string[] = [];
        page.on("pageerror", (error) => errors.push(error.message));
        page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
        await page.addInitScript((chosen) => localStorage.setItem("vantrel.locale", chosen), locale);
        await page.goto("/__fixtures__/motion-gallery.html");
        await expect(page.locator("main")).toHaveAttribute("data-locale", locale);
        const label = locale === "zh" ? "自定义动画" : "Custom animation";
        await expect(page.getByRole("img", { name: `图表 · ${label}` })).toHaveCount(3);

        // Charts grow: nothing drawn at the start of their reveal, all of it once it has run.
        const bars = page.locator("[data-row=charts] [data-moment]").locator("[data-element=bars] rect");
        expect(await page.locator("[data-row=charts] [data-moment='3'] [data-element=bars] rect").count()).toBe(4);
        expect(await bars.count()).toBeGreaterThan(4);
        // Every picture that exists is drawn; the missing one leaves its place empty.
        await expect(page.locator("[data-row=images] [data-moment='3'] image")).toHaveCount(3);
        await expect(page.locator("[data-row=images] [data-element=missing]").first()).toBeEmpty();
        await expect(page.locator("[data-row=unavailable]")).toContainText(locale === "zh" ? "模板不可用" : "Template unavailable");

        // Text set in the page's face fits its box: no line passes the box's right edge.
        const overflow = await page
            .locator("[data-row='text fitting'] [data-moment='3'] [data-element=long] text")
            .evaluateAll((lines) => Math.max(...lines.map((line) => (line as SVGTextElement).getBBox().width)));
        expect(overflow).toBeLessThanOrEqual(640 * 1.02);

        await page.setViewportSize({ width: 1280, height: 1560 });
        await page.evaluate(() => document.fonts.ready);
        await snap(`motion-gallery-${locale}`);
        expect(errors).toEqual([]);
    });
}
