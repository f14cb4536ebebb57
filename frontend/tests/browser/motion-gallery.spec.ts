import { join } from "node:path";
import { expect, screenshotFolder, test } from "../support/fixtures";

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

        await page.setViewportSize({ width: 1280, height: await page.evaluate(() => document.documentElement.scrollHeight) });
        await page.evaluate(() => document.fonts.ready);
        // Lines wrapped by fixed character widths stay within a few per cent of their box in the page's own face.
        const overflow = await page
            .locator("[data-row='text fitting'] [data-moment='3'] [data-element=long] text")
            .evaluateAll((lines) => Math.max(...lines.map((line) => (line as SVGTextElement).getBBox().width)));
        expect(overflow).toBeLessThanOrEqual(640 * 1.05);
        await snap(`motion-gallery-${locale}`);
        // The charts' small print, enlarged for a person to read.
        const charts = page.locator("[data-row=charts] [data-moment='3'] svg");
        await charts.evaluate((svg) => {
            svg.setAttribute("width", "1056");
            svg.setAttribute("height", "594");
            svg.parentElement?.setAttribute("style", "width: 1056px; height: 594px");
        });
        await charts.screenshot({ path: join(screenshotFolder(), `motion-gallery-charts-${locale}.png`) });
        expect(errors).toEqual([]);
    });
}
