import { expect, test } from "../support/fixtures";
import { openPlayer } from "../support/player-page";
import { playerProject } from "../support/player-project";

const clips = [{ id: "base", assetId: "talk", trackId: "v1", at: 0, in: 0, out: 4 }];

test.describe("player canvas", () => {
    for (const [width, height] of [
        [1920, 1080],
        [1080, 1920],
    ]) {
        test(`keeps a ${width} × ${height} timeline's aspect and fits inside the stage's padding at every stage size`, async ({ page, shell }) => {
            shell.projects = [playerProject(clips, { width, height })];
            const player = await openPlayer(page);
            const canvas = player.getByTestId("player-canvas");
            await expect(canvas).toBeVisible();
            for (const viewport of [
                { width: 1280, height: 800 },
                { width: 1920, height: 1040 },
                { width: 1024, height: 700 },
                { width: 1600, height: 1200 },
            ]) {
                await page.setViewportSize(viewport);
                // The room inside the stage's padding, and the canvas in it.
                const measure = () =>
                    canvas.evaluate((element) => {
                        const stage = element.parentElement!;
                        const style = getComputedStyle(stage);
                        const box = element.getBoundingClientRect();
                        return {
                            roomWidth: stage.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
                            roomHeight: stage.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom),
                            width: box.width,
                            height: box.height,
                        };
                    });
                await expect
                    .poll(async () => {
                        const { roomWidth, roomHeight, width: shown } = await measure();
                        return Math.abs(shown - Math.min(roomWidth, (roomHeight * width) / height));
                    })
                    .toBeLessThanOrEqual(1);
                const fit = await measure();
                const label = `${viewport.width} × ${viewport.height}: canvas ${fit.width} × ${fit.height} in ${fit.roomWidth} × ${fit.roomHeight}`;
                expect(fit.width, label).toBeLessThanOrEqual(fit.roomWidth);
                expect(fit.height, label).toBeLessThanOrEqual(fit.roomHeight);
                // Fills the room on one side; the other side keeps the aspect to the nearest pixel.
                expect(Math.min(fit.roomWidth - fit.width, fit.roomHeight - fit.height), label).toBeLessThan(1);
                expect(
                    Math.min(Math.abs(fit.height - (fit.width * height) / width), Math.abs(fit.width - (fit.height * width) / height)),
                    label,
                ).toBeLessThanOrEqual(0.5);
            }
        });
    }
});
