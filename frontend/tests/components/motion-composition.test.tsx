/** @vitest-environment jsdom */
import { cleanup, render } from "@testing-library/react";
import { renderToStaticMarkup } from "react-dom/server";
import { afterEach, describe, expect, it } from "vitest";
import { renderComposition } from "../../src/features/motion/composition";
import { designFrame, panelHeight } from "../../src/features/motion/design-frame";
import { svgIdsFrom } from "../../src/features/motion/svg-numbers";
import { setInterfaceLocale } from "../../src/language/language";
import { findTemplate, motionCatalogue } from "../../src/model/motion-catalogue";
import { templateParams, type MotionParams } from "../../src/model/motion-params";

afterEach(cleanup);

function params(templateId: string, patch: unknown = {}): MotionParams {
    const result = templateParams(templateId, patch);
    if (!result.ok) throw new Error(result.message);
    return result.value;
}

/** The picture of `templateId` at `t` seconds, 30 fps, 1920 × 1080 unless given. */
function draw(templateId: string, patch: unknown, t: number, { width = 1920, height = 1080, duration = 5 } = {}) {
    return render(renderComposition(templateId, params(templateId, patch), Math.round(t * 30), 30, width, height, duration)).container;
}

const entranceOpacities = (container: HTMLElement) =>
    [...container.querySelectorAll("[data-entrance]")].map((element) => Number(element.getAttribute("data-entrance")));
const ids = motionCatalogue.map((template) => template.id);

describe("renderComposition of a template", () => {
    it("draws the same inputs as the same SVG text", () => {
        for (const id of ["bar-chart", "typewriter", "signature-orbit"]) {
            const picture = () =>
                renderToStaticMarkup(renderComposition(id, params(id, { overlays: [{ id: "o", type: "arrow", x: 10, y: 10 }] }), 17, 30, 960, 540, 6));
            expect(picture()).toBe(picture());
        }
    });

    it.each(ids)("shows no element of %s at full opacity on frame 0 with a delay of 0.1 s, and all of it later", (id) => {
        const start = entranceOpacities(draw(id, {}, 0));
        expect(start.length).toBeGreaterThan(0);
        expect(start.every((opacity) => opacity < 1)).toBe(true);
        cleanup();
        expect(entranceOpacities(draw(id, { motion: { easing: "cubic" } }, 4, { duration: 7 })).every((opacity) => opacity === 1)).toBe(true);
    });

    it.each(ids)("shows every element of %s from the first frame with the entrance none", (id) => {
        expect(entranceOpacities(draw(id, { motion: { entrance: "none" } }, 0)).every((opacity) => opacity === 1)).toBe(true);
    });

    it.each([
        ["slides up from below", { entrance: "slide", direction: "up" }, "transform", "translate(0 18)"],
        ["slides down from above", { entrance: "slide", direction: "down" }, "transform", "translate(0 -18)"],
        ["slides left from the right", { entrance: "slide", direction: "left" }, "transform", "translate(18 0)"],
        ["slides right from the left", { entrance: "slide", direction: "right" }, "transform", "translate(-18 0)"],
        ["grows from 0.85 about the middle", { entrance: "scale" }, "transform", "translate(600 337.5) scale(0.925) translate(-600 -337.5)"],
        ["is wiped in across half the width", { entrance: "reveal" }, "clip", "600"],
    ])("half way in, an element %s at half opacity", (_, entrance, what, expected) => {
        // Linear over 0.6 s after the delay of 0.1 s: frame 12 of 30 fps is half way.
        const panel = draw("title", { motion: { ...entrance, easing: "linear", enterDuration: 0.6, distance: 36 } }, 0.4).querySelector("[data-entrance]");
        expect(panel?.getAttribute("opacity")).toBe("0.5");
        expect(what === "clip" ? panel?.querySelector("clipPath rect")?.getAttribute("width") : panel?.getAttribute("transform")).toBe(expected);
    });

    it.each([
        ["never fades with exitDuration 0", { motion: { exitDuration: 0 } }, 4.99, null],
        ["fades over the last exitDuration", { motion: { exitDuration: 0.5 } }, 4.8, "0.4"],
        ["has faded at the end", { motion: { exitDuration: 0.5 } }, 5, "0"],
        ["is whole before the fade", { motion: { exitDuration: 0.5 } }, 4, null],
    ])("the whole picture %s", (_, patch, t, opacity) => {
        expect(draw("title", patch, t).querySelector("[data-part=picture]")?.getAttribute("opacity")).toBe(opacity);
    });

    it.each([
        ["full on tech: ground, grid, circle and line", { mode: "full", theme: "tech" }, "#090f1b", true],
        ["full on editorial: no grid", { mode: "full", theme: "editorial" }, "#eeeae1", false],
        ["of the explainer family on its own paper", { id: "signature-cause", mode: "full", theme: "studio" }, "#f2efe6", false],
    ])("paints the ground %s", (_, { id = "title", ...patch }: { id?: string; mode: string; theme: string }, ground, grid) => {
        const backdrop = draw(id, patch, 1).querySelector("[data-part=backdrop]");
        expect(backdrop?.querySelector("rect")?.getAttribute("fill")).toBe(ground);
        expect(backdrop?.querySelector("circle")?.getAttribute("r")).toBe("140");
        expect(backdrop?.querySelector("g[stroke-opacity='0.12']") !== null).toBe(grid);
    });

    it("paints nothing behind an overlay", () => {
        expect(draw("title", { mode: "overlay" }, 1).querySelector("[data-part=backdrop]")).toBeNull();
    });

    it.each([
        ["left", "translate(-45 0)"],
        ["right", "translate(45 0)"],
        ["center", null],
    ])("shifts the design for the placement %s", (placement, transform) => {
        expect(draw("title", { placement }, 1).querySelector("[data-design]")?.parentElement?.getAttribute("transform") ?? null).toBe(transform);
    });

    it("counts the value up from `from` and ends on it exactly", () => {
        const counter = (t: number) =>
            draw("stat-counter", { value: 2000, decimals: 1, suffix: " 人", motion: { easing: "linear", counterDuration: 1.76 } }, t).textContent;
        // Half way: the count starts 0.12 s after the delay of 0.1 s and lasts 1.76 s.
        expect(counter(1.1)).toContain("1,000.0 人");
        cleanup();
        expect(counter(4)).toContain("2,000.0 人");
    });

    it("types the title character by character with the typewriter entrance", () => {
        const typed = (t: number) =>
            draw("typewriter", { text: "一二三四五六七八九十", motion: { easing: "linear", counterDuration: 1 } }, t).querySelector("text")?.textContent;
        expect(typed(0.1 + 0.5)).toBe("一二三四五");
        cleanup();
        expect(typed(2)).toBe("一二三四五六七八九十");
    });

    it.each([
        ["before its start", 0.5, 0],
        ["entering", 1 + 0.65 / 2, 0],
        ["after its entrance", 2, 1],
        ["after its end", 3.5, 0],
    ])("draws an overlay only in its time: %s", (_, t, whole) => {
        const overlay = { id: "note", type: "badge", text: "注意", x: 10, y: 20, start: 1, end: 3, fontSize: 40 };
        const layer = draw("title", { overlays: [overlay], motion: { easing: "linear", exitDuration: 0.5 } }, t).querySelector("[data-overlay=note]");
        if (t < 1 || t >= 3) return expect(layer).toBeNull();
        expect(layer).not.toBeNull();
        expect(layer?.getAttribute("opacity") === null).toBe(whole === 1);
        expect(layer?.querySelector("rect")?.getAttribute("x")).toBe(String(120 - 12));
        expect(layer?.textContent).toBe("注意");
    });

    it("fades an overlay over the last exitDuration of its time and raises it while it enters", () => {
        const overlay = { id: "o", type: "text", text: "x", x: 0, y: 50, start: 1, end: 3 };
        const layer = (t: number) =>
            draw("title", { overlays: [overlay], motion: { easing: "linear", exitDuration: 0.5, enterDuration: 0.6 } }, t).querySelector("[data-overlay=o]");
        expect(layer(2.8)?.getAttribute("opacity")).toBe("0.4");
        cleanup();
        const entering = layer(1.3);
        expect([entering?.getAttribute("opacity"), entering?.getAttribute("transform")]).toEqual(["0.5", "translate(0 9)"]);
    });

    it.each([
        ["zh", "标题 · 动画预览", "模板不可用"],
        ["en", "标题 · Animation preview", "Template unavailable"],
    ])("speaks its label and names a missing design in %s", (locale, label, unavailable) => {
        setInterfaceLocale(locale);
        expect(draw("title", { text: "标题" }, 1).querySelector("svg")?.getAttribute("aria-label")).toBe(label);
        cleanup();
        const missing = render(renderComposition("no-such-template", params("title"), 0, 30, 640, 360, 5)).container;
        expect(missing.textContent).toBe(unavailable);
        setInterfaceLocale("en");
    });
});

describe("the generic frame's panel", () => {
    const frameOf = (id: string, width: number, height: number, items = 3) => {
        const template = findTemplate(id);
        if (!template.ok) throw new Error(template.message);
        const checked = params(id, { items: Array.from({ length: items }, (_, index) => ({ label: `项${index}`, value: index + 1 })) });
        return designFrame({
            template: template.value,
            params: checked,
            frame: 0,
            fps: 30,
            width,
            height,
            duration: 5,
            ids: svgIdsFrom("t"),
            imageSources: {},
        });
    };

    it.each([
        ["a wide picture, within its height less 110", "bar-chart", 1920, 1080, 3, 675 - 110],
        ["a square picture", "bar-chart", 1080, 1080, 3, 600],
        ["a tall chart", "bar-chart", 1080, 1920, 3, 1050],
        ["a tall card", "browser-card", 1080, 1920, 0, 900],
        ["a tall list of four", "checklist", 1080, 1920, 4, 800],
        ["a tall list of eight", "checklist", 1080, 1920, 8, 1100],
        ["any other tall design", "title", 1080, 1920, 0, 750],
        ["a low picture", "title", 1920, 400, 0, 1200 * (400 / 1920) - 110],
    ])("is as high as %s needs", (_, id, width, height, items, expected) => {
        expect(panelHeight(frameOf(id, width, height, items))).toBeCloseTo(expected, 9);
    });
});
