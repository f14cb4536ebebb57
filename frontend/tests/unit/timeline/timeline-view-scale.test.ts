import { describe, expect, it } from "vitest";
import { fitZoom, rulerLabel, rulerScale, sliderPosition, visibleTicks, zoomAtSlider, zoomValueText } from "../../../src/features/timeline/edits/view-scale";

describe("the zoom slider", () => {
    it.each([
        [0, 0.1],
        [100, 2400],
        [50, 0.1 * Math.sqrt(24000)],
    ])("at %i gives %f px/s and back", (position, zoom) => {
        expect(zoomAtSlider(position)).toBeCloseTo(zoom, 9);
        expect(sliderPosition(zoom)).toBe(position);
    });

    it.each([
        [12, 30, "每秒 12 像素"],
        [720, 30, "每帧 24 像素"],
        [359, 30, "每秒 359 像素"],
    ])("speaks zoom %f at %i fps as %s", (zoom, fps, text) => {
        expect(zoomValueText(zoom, fps)).toBe(text);
    });

    it.each([
        [1000, 10, 88],
        [1000, 0, 880],
        [1000, 100000, 0.1],
        [100000, 1, 2400],
    ])("fits a view of %i px over %f s at %f px/s", (width, duration, zoom) => {
        expect(fitZoom(width, duration)).toBeCloseTo(zoom, 9);
    });
});

describe("rulerScale", () => {
    it.each<[number, number, number, number, boolean]>([
        // [zoom, fps, major (s), minor (s), frames]
        [12, 30, 10, 2, false],
        [80, 30, 1, 0.2, false],
        [79, 30, 2, 0.5, false],
        [160, 30, 0.5, 0.1, false],
        [359, 30, 0.5, 0.1, false],
        [0.1, 30, 900, 300, false],
        [0.02, 30, 3600, 600, false],
        [360, 30, 10 / 30, 2 / 30, true],
        [1200, 30, 2 / 30, 1 / 30, true],
        [2400, 30, 1 / 30, 1 / 30, true],
        [2400, 60, 2 / 60, 1 / 60, true],
        [960, 24, 2 / 24, 1 / 24, true],
    ])("at %f px/s and %i fps: major %f s, minor %f s, frames %s", (zoom, fps, major, minor, frames) => {
        const scale = rulerScale(zoom, fps);
        expect(scale.major).toBeCloseTo(major, 9);
        expect(scale.minor).toBeCloseTo(minor, 9);
        expect(scale.frames).toBe(frames);
    });

    it.each<[number, number, number, string]>([
        [12, 30, 70, "01:10"],
        [160, 30, 61.5, "01:01.5"],
        [1200, 30, 62, "01:02"],
        [1200, 30, 1 + 5 / 30, "05f"],
        [2400, 30, 29 / 30, "29f"],
    ])("at %f px/s and %i fps labels %f s as %s", (zoom, fps, time, label) => {
        expect(rulerLabel(time, rulerScale(zoom, fps), fps)).toBe(label);
    });

    it("builds only the ticks in sight", () => {
        const ticks = visibleTicks(rulerScale(12, 30), 95, 121);
        expect(ticks.map((tick) => [tick.time, tick.major])).toEqual([
            [96, false],
            [98, false],
            [100, true],
            [102, false],
            [104, false],
            [106, false],
            [108, false],
            [110, true],
            [112, false],
            [114, false],
            [116, false],
            [118, false],
            [120, true],
        ]);
    });
});
