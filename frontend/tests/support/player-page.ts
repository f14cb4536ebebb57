// Opening the player in the frame's test page, and moving its playhead as the
// frame's own calls do.
import type { Page } from "@playwright/test";
import { expect } from "./fixtures";

export async function openPlayer(page: Page, locale: "en" | "zh" = "en") {
    await page.addInitScript((chosen) => localStorage.setItem("vantrel.locale", chosen), locale);
    await page.goto("/__fixtures__/frame.html");
    const player = page.getByRole("region", { name: locale === "en" ? "Player" : "播放器" });
    await expect(player).toBeVisible();
    return player;
}

export const frameCall = (page: Page, name: string, ...values: unknown[]) =>
    page.evaluate(({ name, values }) => (window.__frame?.[name] as (...args: unknown[]) => unknown)(...values), { name, values });
