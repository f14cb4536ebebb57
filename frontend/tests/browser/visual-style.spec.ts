import { expect, test } from "../support/fixtures";

test.describe("loading screen", () => {
    // The Chinese interface, whose status line needs the CJK face; the backend never answers bootstrap.
    test.beforeEach(async ({ page, shell }) => {
        shell.handle("bootstrap", () => new Promise(() => undefined));
        await page.addInitScript(() => localStorage.setItem("vantrel.locale", "zh"));
    });

    test("shows the wordmark and the status in the dark theme, even when the system is light", async ({ page, snap }) => {
        await page.emulateMedia({ colorScheme: "light" });
        await page.goto("/");
        await expect(page.locator(".loading-screen")).toBeVisible();
        await expect(page.getByText("正在打开项目…")).toBeVisible();
        const wordmark = page.getByRole("img", { name: "vantrel" });
        await expect(wordmark).toBeVisible();
        await expect.poll(() => wordmark.evaluate((image: HTMLImageElement) => image.naturalWidth)).toBe(989);
        await page.evaluate(() => document.fonts.ready);
        await snap("loading-screen");

        const body = await page.evaluate(() => {
            const style = getComputedStyle(document.body);
            return { background: style.backgroundColor, color: style.color, fontFamily: style.fontFamily };
        });
        expect(body.background).toBe("rgb(21, 21, 21)");
        expect(body.color).toBe("rgb(245, 246, 247)");
        expect(body.fontFamily).toMatch(/^"?Inter"?,/);
        expect(await page.evaluate(() => getComputedStyle(document.documentElement).colorScheme)).toBe("dark");
    });

    test("reads in the English interface when that is chosen", async ({ page, snap }) => {
        await page.addInitScript(() => localStorage.setItem("vantrel.locale", "en"));
        await page.goto("/");
        await expect(page.getByText("Opening project…")).toBeVisible();
        await expect(page.getByRole("progressbar", { name: "Opening project…" })).toBeVisible();
        await page.evaluate(() => document.fonts.ready);
        await snap("loading-screen-en");
    });

    test("renders its Chinese text with Noto Sans SC and its Latin text with Inter", async ({ page }) => {
        await page.goto("/");
        await expect(page.getByText("正在打开项目…")).toBeVisible();
        await page.evaluate(() => document.fonts.ready);
        const loaded = await page.evaluate(() => [...document.fonts].filter((face) => face.status === "loaded").map((face) => face.family.replace(/"/g, "")));
        expect(loaded).toContain("Noto Sans SC");

        // What the renderer actually drew the status line with.
        const session = await page.context().newCDPSession(page);
        await session.send("DOM.enable");
        await session.send("CSS.enable");
        const { root } = await session.send("DOM.getDocument");
        const { nodeId } = await session.send("DOM.querySelector", { nodeId: root.nodeId, selector: ".loading-screen__status" });
        const { fonts } = await session.send("CSS.getPlatformFontsForNode", { nodeId });
        // The six characters come from the page's Noto Sans SC, the ellipsis from Inter; no system font.
        expect(fonts.every((font) => font.isCustomFont)).toBe(true);
        const noto = fonts.find((font) => /Noto Sans (CJK )?SC/.test(font.familyName));
        expect(noto?.glyphCount).toBe(6);
    });

    test("turns the spinner once a second, and not at all when the system asks for reduced motion", async ({ page }) => {
        await page.goto("/");
        const spinner = page.locator(".spinner");
        await expect(spinner).toBeVisible();
        const running = await spinner.evaluate((element) =>
            element.getAnimations().map((animation) => {
                const timing = animation.effect?.getComputedTiming();
                return { duration: timing?.duration, easing: timing?.easing, iterations: timing?.iterations };
            }),
        );
        expect(running).toEqual([{ duration: 1000, easing: "linear", iterations: Infinity }]);

        await page.emulateMedia({ reducedMotion: "reduce" });
        await expect.poll(() => spinner.evaluate((element) => element.getAnimations().length)).toBe(0);
        expect(await page.locator("button").count()).toBe(0);
    });
});

test.describe("page-wide rules", () => {
    test("lets typed text be selected but not the label beside it", async ({ page }) => {
        await page.goto("/__fixtures__/form.html");
        const input = page.locator("#name");
        await input.fill("Holiday cut");
        await input.dblclick();
        await input.press("ControlOrMeta+a");
        expect(await input.evaluate((field: HTMLInputElement) => [field.selectionStart, field.selectionEnd])).toEqual([0, 11]);

        expect(await page.evaluate(() => window.getSelection()?.toString())).toBe("Holiday cut");

        await page.locator("#name-label").click({ clickCount: 3 });
        const labelSelected = await page.evaluate(() => {
            const label = document.getElementById("name-label")!;
            const selection = window.getSelection()!;
            return selection.containsNode(label, true) || selection.toString().includes("Project name");
        });
        expect(labelSelected).toBe(false);
        const error = page.locator("#error");
        await error.click({ clickCount: 3 });
        expect(await page.evaluate(() => window.getSelection()?.toString().trim())).toBe("项目名称过长");

        const userSelect = (selector: string) => page.locator(selector).evaluate((element) => getComputedStyle(element).userSelect);
        expect(await userSelect("#name-label")).toBe("none");
        expect(await userSelect("#notes")).toBe("text");
    });

    test("draws buttons from the tokens and changes their colour at once under reduced motion", async ({ page }) => {
        await page.goto("/__fixtures__/form.html");
        const style = (selector: string) =>
            page.locator(selector).evaluate((element) => {
                const computed = getComputedStyle(element);
                return {
                    color: computed.color,
                    background: computed.backgroundColor,
                    minHeight: computed.minHeight,
                    transition: computed.transitionDuration,
                };
            });
        expect(await style("#plain")).toEqual({
            color: "rgb(166, 173, 183)",
            background: "rgba(0, 0, 0, 0)",
            minHeight: "32px",
            transition: "0.12s, 0.12s, 0.12s",
        });
        expect(await style("#primary")).toMatchObject({ color: "rgb(21, 21, 21)", background: "rgb(212, 245, 74)", minHeight: "36px" });

        await page.emulateMedia({ reducedMotion: "reduce" });
        expect((await style("#plain")).transition).toBe("0s");
    });
});
