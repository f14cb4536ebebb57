import type { Page } from "@playwright/test";
import { expect, test } from "../support/fixtures";
import { servePictures } from "../support/media-pictures";
import { pauseClockAt } from "../support/paused-clock";

const assets = [
    { id: "vid", kind: "video", name: "Harbour at dawn", duration: 12.4, width: 1920, height: 1080, size: 3670016, path: "/media/harbour.mp4", hasAudio: true },
    { id: "snd", kind: "audio", name: "Voice-over take 2", duration: 31, size: 524288, path: "/media/voice.wav" },
    { id: "pic", kind: "image", name: "Map of the bay", width: 1200, height: 800, size: 262144, path: "/media/map.png" },
    {
        id: "mg",
        kind: "image",
        name: "Opening title",
        path: "/project/generated/motion-1/thumbnail.png",
        template: "title-card",
        graphic: { engine: "remotion", templateId: "title-card", duration: 6, fps: 30 },
    },
    {
        id: "stock",
        kind: "video",
        name: "Waves",
        duration: 8,
        width: 1280,
        height: 720,
        size: 1048576,
        path: "/media/waves.mp4",
        source: {
            provider: "Openverse",
            author: "Ana Lima",
            authorPage: "https://example.org/ana",
            sourcePage: "https://example.org/waves",
            licenseUrl: "https://creativecommons.org/licenses/by/4.0/",
            attributionRequired: true,
        },
    },
];
const timeline = {
    width: 1920,
    height: 1080,
    fps: 30,
    tracks: [
        { id: "v1", name: "V1", kind: "video", enabled: true, muted: false },
        { id: "a1", name: "A1", kind: "audio", enabled: true, muted: false },
    ],
    clips: [
        { id: "c1", assetId: "vid", trackId: "v1", label: "Dawn", at: 0, in: 0, out: 4, enabled: true, gain: 1, x: 0, y: 0, scale: 1 },
        { id: "c2", assetId: "vid", trackId: "v1", label: "Boats", at: 4, in: 6, out: 9, enabled: true, gain: 1, x: 0, y: 0, scale: 1 },
    ],
};
const project = (revision = 4) => ({ id: "p1", name: "Harbour film", revision, assets, timeline });

async function openBin(page: Page, locale: "en" | "zh") {
    await page.addInitScript((chosen) => localStorage.setItem("vantrel.locale", chosen), locale);
    await pauseClockAt(page, new Date("2026-01-05T10:00:01Z"));
    await servePictures(page, "thumbnail", { vid: "bars", pic: "gradient", mg: "pattern", stock: "pattern" });
    await page.goto("/__fixtures__/frame.html");
    const bin = page.getByRole("complementary", { name: locale === "en" ? "Media" : "素材" });
    await expect(bin.locator(".asset-tile")).toHaveCount(assets.length);
    return bin;
}

const tile = (page: Page, assetId: string) => page.locator(`.asset-tile[data-asset-id="${assetId}"]`);

test.describe("media bin", () => {
    for (const locale of ["en", "zh"] as const) {
        test(`shows video, audio, image and motion-graphics tiles with their marks in ${locale}`, async ({ page, shell, snap }) => {
            shell.projects = [project()];
            await servePictures(page, "waveform", { snd: "waveform" });
            const bin = await openBin(page, locale);
            await expect(tile(page, "vid").locator(".asset-badge")).toHaveText("00:12.4");
            await expect(tile(page, "mg").locator(".asset-badge")).toHaveAttribute(
                "data-hint",
                locale === "en" ? "Motion graphics · 00:06.0" : "MG 动画 · 00:06.0",
            );
            await expect(tile(page, "mg").locator("img")).toHaveAttribute(
                "src",
                /\/thumbnail\/mg\?graphic=%2Fproject%2Fgenerated%2Fmotion-1%2Fthumbnail\.png$/,
            );
            await expect(bin.getByText(locale === "en" ? "Used" : "已使用", { exact: true })).toHaveCount(1);
            await expect(tile(page, "vid")).toContainText(locale === "en" ? "Used" : "已使用");
            await expect(tile(page, "stock")).toContainText("Openverse · Ana Lima");
            await expect
                .poll(() =>
                    tile(page, "snd")
                        .locator("img")
                        .evaluate((image: HTMLImageElement) => image.naturalWidth),
                )
                .toBe(320);
            await snap(`media-bin-${locale}`);

            await bin.getByRole("searchbox").fill(locale === "en" ? "HARBOUR" : "map");
            await expect(bin.locator(".asset-tile")).toHaveCount(1);
            await bin.getByRole("searchbox").fill("nothing");
            await expect(bin).toContainText(locale === "en" ? "No matching media" : "没有匹配的素材");
        });
    }

    test("a waveform whose first load fails is prepared and loaded again from a fresh address", async ({ page, shell }) => {
        shell.projects = [project()];
        let prepared = false;
        shell.handle("prepareWaveform", () => {
            prepared = true;
            return null;
        });
        const asked: string[] = [];
        await servePictures(page, "waveform", { snd: "waveform" }, (route) => {
            asked.push(new URL(route.request().url()).search);
            return prepared;
        });
        await openBin(page, "en");
        const waveform = tile(page, "snd").locator("img");
        await expect.poll(() => waveform.evaluate((image: HTMLImageElement) => image.naturalWidth)).toBe(320);
        await expect(waveform).toBeVisible();
        expect(shell.callsOf("prepareWaveform")).toEqual([{ id: "p1", assetId: "snd", uiLocale: "en" }]);
        expect(asked).toEqual(["", `?t=${Date.parse("2026-01-05T10:00:01Z")}`]);
    });

    test("a waveform that cannot be prepared stays hidden", async ({ page, shell }) => {
        shell.projects = [project()];
        shell.handle("prepareWaveform", () => {
            throw "波形生成失败";
        });
        await servePictures(page, "waveform", {});
        await openBin(page, "en");
        await expect.poll(() => shell.callsOf("prepareWaveform").length).toBe(1);
        await expect(tile(page, "snd").locator("img")).toBeHidden();
        await expect(page.getByRole("alert")).toHaveCount(0);
    });

    test("double click and the plus add at the playhead; a drag carries the asset's id", async ({ page, shell }) => {
        shell.projects = [project()];
        shell.handle("setTimeline", (args) => ({ ...project(5), timeline: args.timeline }));
        await openBin(page, "en");
        await tile(page, "pic").getByRole("button", { name: "Preview Map of the bay" }).dblclick();
        await expect.poll(() => shell.callsOf("setTimeline").length).toBe(1);
        const sent = shell.callsOf("setTimeline")[0]!;
        expect(sent).toMatchObject({ id: "p1", revision: 4, reason: "添加素材到时间轴" });
        const clips = (sent.timeline as typeof timeline).clips;
        expect(clips[2]).toMatchObject({ assetId: "pic", at: 0, in: 0, out: 5, label: "Map of the bay" });
        await expect(tile(page, "pic")).toContainText("Used");

        await tile(page, "snd").hover();
        await tile(page, "snd").getByRole("button", { name: "Add Voice-over take 2 at the playhead" }).click();
        await expect.poll(() => shell.callsOf("setTimeline").length).toBe(2);
        expect((shell.callsOf("setTimeline")[1]!.timeline as typeof timeline).clips.at(-1)).toMatchObject({ assetId: "snd", trackId: "a1", at: 0, out: 31 });

        // A real drag onto the timeline's panel, which notes what the drop carried.
        const timelinePanel = page.locator('[data-panel="timeline"]');
        await timelinePanel.evaluate((element: HTMLElement) => {
            element.addEventListener("dragover", (event) => event.preventDefault());
            element.addEventListener("drop", (event) => {
                const data = event.dataTransfer!;
                element.dataset.dropped = JSON.stringify({ id: data.getData("application/x-vantrel-asset"), effect: data.effectAllowed });
            });
        });
        await tile(page, "vid").locator(".asset-tile__picture").dragTo(timelinePanel);
        await expect(timelinePanel).toHaveAttribute("data-dropped", JSON.stringify({ id: "vid", effect: "copy" }));
    });

    test("a drop on a lane places the asset on that track; a motion graphic is refused on a sound lane", async ({ page, shell }) => {
        shell.projects = [project()];
        shell.handle("setTimeline", (args) => ({ ...project(5), timeline: args.timeline }));
        await openBin(page, "en");
        const lane = (trackId: string) => page.locator(`[data-lane][data-track-id="${trackId}"]`);
        await tile(page, "mg").locator(".asset-tile__picture").dragTo(lane("a1"));
        await expect(page.getByRole("alert")).toContainText("Drop it on a motion-graphics track, or click “+” on the item to add it automatically");
        expect(shell.callsOf("setTimeline")).toEqual([]);
        await page.getByRole("button", { name: "Dismiss notification" }).click();

        await tile(page, "snd").locator(".asset-tile__picture").dragTo(lane("a1"));
        await expect.poll(() => shell.callsOf("setTimeline").length).toBe(1);
        const clips = (shell.callsOf("setTimeline")[0]!.timeline as typeof timeline).clips;
        expect(clips.at(-1)).toMatchObject({ assetId: "snd", trackId: "a1", in: 0, out: 31 });
    });

    for (const [held, before] of [
        ["without media", []],
        ["with media", assets.slice(0, 1)],
    ] as const) {
        test(`a project ${held} offers the import in the bin, which imports into it`, async ({ page, shell }) => {
            shell.projects = [{ ...project(), assets: [...before], timeline: { ...timeline, clips: [] } }];
            shell.handle("importAssets", () => project(5));
            await page.addInitScript(() => {
                localStorage.setItem("vantrel.locale", "en");
                localStorage.setItem("vantrel.assistant", "0");
            });
            await page.goto("/__fixtures__/frame.html");
            const bin = page.getByRole("complementary", { name: "Media" });
            await expect(bin.locator(".asset-tile")).toHaveCount(before.length);
            await expect(page.locator(".agent-panel")).toHaveCount(0);
            await bin.getByRole("button", { name: "Import video, audio or images" }).click();
            await expect(tile(page, "pic")).toBeVisible();
            expect(shell.callsOf("importAssets")).toEqual([{ id: "p1", revision: 4, uiLocale: "en" }]);
        });
    }

    test("marks itself as the drop zone while files hover over the window", async ({ page, shell }) => {
        shell.projects = [project()];
        const bin = await openBin(page, "en");
        await expect.poll(() => shell.listenedEvents()).toContain("vantrel-file-drop");
        await shell.dropFiles("enter", ["/tmp/new.mov"]);
        await expect(bin).toHaveClass(/media-bin--drop-target/);
        await shell.dropFiles("leave");
        await expect(bin).not.toHaveClass(/media-bin--drop-target/);
    });
});

test.describe("asset menu and dialogs", () => {
    for (const locale of ["en", "zh"] as const) {
        test(`the menu opens at the pointer and stays on screen, in ${locale}`, async ({ page, shell, snap }) => {
            shell.projects = [project()];
            await openBin(page, locale);
            await tile(page, "mg").click({ button: "right" });
            const menu = page.getByRole("menu");
            const items =
                locale === "en"
                    ? ["Add at playhead", "Show in file manager", "Rename…", "View details", "Edit animation…"]
                    : ["添加到播放头位置", "在访达中显示", "重命名…", "查看详情", "编辑动画…"];
            for (const item of items) await expect(menu.getByRole("menuitem", { name: item })).toBeVisible();
            await snap(`media-bin-menu-${locale}`);
            await page.mouse.click(5, 400);
            await expect(menu).toHaveCount(0);

            // Opened near the window's corner, the menu moves left and up to keep its room.
            await tile(page, "vid").evaluate((element) =>
                element.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2, clientX: 1270, clientY: 790 })),
            );
            const box = (await menu.boundingBox())!;
            expect([box.x, box.y]).toEqual([1280 - 200, 800 - 190]);
            await expect(menu.getByRole("menuitem", { name: locale === "en" ? "Edit animation…" : "编辑动画…" })).toHaveCount(0);
        });
    }

    test("renames an asset with its trimmed name against the revision held when the dialog opened", async ({ page, shell }) => {
        shell.projects = [project()];
        shell.handle("renameAsset", (args) => ({
            ...project(5),
            assets: assets.map((asset) => (asset.id === args.assetId ? { ...asset, name: args.name } : asset)),
        }));
        await openBin(page, "en");
        await tile(page, "pic").click({ button: "right" });
        await page.getByRole("menuitem", { name: "Rename…" }).click();
        const dialog = page.getByRole("dialog", { name: "Rename media" });
        const save = dialog.getByRole("button", { name: "Save name" });
        await expect(save).toBeDisabled();
        await dialog.getByLabel("Media name").fill("   ");
        await expect(save).toBeDisabled();
        await dialog.getByLabel("Media name").fill("  Map of the bay  ");
        await expect(save).toBeDisabled();
        await dialog.getByLabel("Media name").fill("  Bay map ");
        await save.click();
        await expect(dialog).toHaveCount(0);
        expect(shell.callsOf("renameAsset")).toEqual([{ id: "p1", revision: 4, assetId: "pic", name: "Bay map", uiLocale: "en" }]);
        await expect(tile(page, "pic")).toContainText("Bay map");
    });

    test("a failed rename shows its message in the dialog", async ({ page, shell }) => {
        shell.projects = [project()];
        shell.handle("renameAsset", () => {
            throw "Error invoking remote method 'native_call': Error: 版本无效";
        });
        await openBin(page, "en");
        await tile(page, "pic").click({ button: "right" });
        await page.getByRole("menuitem", { name: "Rename…" }).click();
        const dialog = page.getByRole("dialog", { name: "Rename media" });
        await dialog.getByLabel("Media name").fill("Bay map");
        await dialog.getByRole("button", { name: "Save name" }).click();
        await expect(dialog.getByRole("alert")).toHaveText("Invalid revision");
        await expect(page.locator(".toast")).toHaveCount(0);
    });

    for (const locale of ["en", "zh"] as const) {
        test(`the details of a 3.5 MiB video show its size, clips and location, in ${locale}`, async ({ page, shell, snap }) => {
            shell.projects = [project()];
            await openBin(page, locale);
            await tile(page, "vid").click({ button: "right" });
            await page.getByRole("menuitem", { name: locale === "en" ? "View details" : "查看详情" }).click();
            const dialog = page.getByRole("dialog", { name: locale === "en" ? "Media details" : "素材详情" });
            await expect(dialog).toContainText("3.5 MB");
            await expect(dialog).toContainText(locale === "en" ? "2 clips" : "2 个片段");
            await expect(dialog).toContainText("1920 × 1080");
            await expect(dialog).toContainText("00:12.4");
            await expect(dialog).toContainText("/media/harbour.mp4");
            await snap(`asset-details-${locale}`);
            await dialog.getByRole("button", { name: locale === "en" ? "Close" : "关闭" }).click();
            await expect(dialog).toHaveCount(0);
        });
    }

    test("an online medium's credit and licence open through the browser", async ({ page, shell, snap }) => {
        shell.projects = [project()];
        shell.handle("openUrl", () => null);
        await openBin(page, "en");
        await tile(page, "stock").getByRole("button", { name: "Ana Lima" }).click();
        await tile(page, "stock").getByRole("button", { name: "Openverse" }).click();
        await tile(page, "stock").click({ button: "right" });
        await page.getByRole("menuitem", { name: "View details" }).click();
        const dialog = page.getByRole("dialog", { name: "Media details" });
        await expect(dialog).toContainText("Openverse · Ana Lima");
        await expect(dialog).toContainText("See the source page(credit the source as its license requires)");
        await snap("asset-details-online-en");
        await dialog.getByRole("button", { name: "License terms" }).click();
        await expect
            .poll(() => shell.callsOf("openUrl").map((args) => args.url))
            .toEqual(["https://example.org/ana", "https://example.org/waves", "https://creativecommons.org/licenses/by/4.0/"]);
    });
});
