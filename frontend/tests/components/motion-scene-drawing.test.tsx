/** @vitest-environment jsdom */
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { renderComposition } from "../../src/features/motion/composition";
import type { ImageSources } from "../../src/features/motion/image-sources";
import { templateParams } from "../../src/model/motion-params";

afterEach(cleanup);

type Element = Record<string, unknown>;

/** A 1000 × 500 custom scene of `elements` at `t` seconds (10 fps), drawn into 500 × 250. */
function drawScene(elements: Element[], t = 0, { imageSources, more = {} }: { imageSources?: ImageSources; more?: Record<string, unknown> } = {}) {
    const params = templateParams("custom-scene", { scene: { name: "画廊", width: 1000, height: 500, elements, ...more } });
    if (!params.ok) throw new Error(params.message);
    return render(renderComposition("custom-scene", params.value, Math.round(t * 10), 10, 500, 250, 7, undefined, imageSources)).container;
}

const element = (container: HTMLElement, id: string) => container.querySelector(`[data-element="${id}"]`);
const attribute = (container: HTMLElement, selector: string, name: string) => container.querySelector(selector)?.getAttribute(name) ?? null;
const texts = (container: HTMLElement) => [...container.querySelectorAll("text")].map((text) => text.textContent);

describe("a custom scene's picture", () => {
    it("fits the scene's own space into the output, over its background, and speaks the scene's name", () => {
        const picture = drawScene([{ id: "a", type: "rect" }], 0, { more: { background: "#102030" } });
        const svg = picture.querySelector("svg");
        expect([svg?.getAttribute("viewBox"), svg?.getAttribute("width"), svg?.getAttribute("aria-label")]).toEqual([
            "0 0 1000 500",
            "500",
            "画廊 · Custom animation",
        ]);
        expect(attribute(picture, "svg > rect", "fill")).toBe("#102030");
    });

    it.each([
        ["before its start", 0.5, false],
        ["at its start", 1, true],
        ["just before its end", 1.9, true],
        ["at its end", 2, false],
    ])("draws an element only from its start to its end: %s", (_, t, shown) => {
        expect(element(drawScene([{ id: "a", type: "rect", start: 1, end: 2 }], t), "a") !== null).toBe(shown);
    });

    it("draws elements in list order, later on top, and a group's children in its own units", () => {
        const picture = drawScene([
            { id: "under", type: "rect" },
            { id: "box", type: "group", x: 100, y: 50, children: [{ id: "inside", type: "ellipse", x: 10, width: 20, height: 20 }] },
        ]);
        expect([...picture.querySelectorAll("[data-element]")].map((node) => node.getAttribute("data-element"))).toEqual(["under", "box", "inside"]);
        expect(element(picture, "box")?.getAttribute("transform")).toBe("translate(300 150) rotate(0) scale(1 1) translate(-200 -100)");
        expect(element(picture, "inside")?.getAttribute("transform")).toBe("translate(20 10) rotate(0) scale(1 1) translate(-10 -10)");
    });

    it("places an element about its pivot with its animated values", () => {
        const rect = { id: "a", type: "rect", x: 10, y: 20, width: 100, height: 50, anchorX: 0, anchorY: 1, rotation: 30, scale: 2, scaleX: 0.5 };
        const keyframes = [{ time: 2, easing: "linear", values: { x: 110, opacity: 0 } }];
        const placed = element(drawScene([{ ...rect, keyframes }], 1), "a");
        expect(placed?.getAttribute("transform")).toBe("translate(60 70) rotate(30) scale(1 2) translate(0 -50)");
        expect(placed?.getAttribute("opacity")).toBe("0.5");
        cleanup();
        expect(element(drawScene([{ ...rect, keyframes }], 2), "a")).toBeNull();
    });

    it.each([
        ["a rectangle", { type: "rect" }],
        ["a text", { type: "text", text: "揭示" }],
        ["an image", { type: "image", assetId: "photo" }],
        ["a group", { type: "group", children: [{ id: "child", type: "rect" }] }],
    ])("wipes %s in from the left by its reveal", (_, kind) => {
        const picture = drawScene([{ id: "a", width: 300, height: 100, reveal: 0.25, ...kind }], 0, {
            imageSources: { photo: { url: "data:image/png;base64,AA==", width: 10, height: 10 } },
        });
        const clip = element(picture, "a")?.querySelector(":scope > g > clipPath > rect");
        expect([clip?.getAttribute("width"), clip?.getAttribute("height")]).toEqual(["75", "100"]);
    });

    it.each([
        ["a line half drawn", "line", 0.5, "100", false],
        ["an arrow half drawn, its head at the tip", "arrow", 0.5, "100", true],
        ["an arrow not yet drawn", "arrow", 0, null, false],
    ])("draws %s from its top-left corner", (_, type, reveal, x2, head) => {
        const picture = drawScene([{ id: "a", type, width: 200, height: 100, reveal }]);
        expect(attribute(picture, "line", "x2")).toBe(x2);
        expect(picture.querySelector("[data-element=a] path") !== null).toBe(head);
    });

    it("draws a path's stroke along its length by its reveal and keeps its fill whole", () => {
        const picture = drawScene([
            { id: "p", type: "path", d: "M0 0 L100 100", stroke: "#ffffff", strokeWidth: 3, reveal: 0.3, viewBox: { width: 100, height: 100 } },
        ]);
        // A dash in the path's own units (its length is 141.421), which renderers outside the page draw too.
        expect([attribute(picture, "path", "pathLength"), attribute(picture, "path", "stroke-dasharray"), attribute(picture, "path", "fill")]).toEqual([
            null,
            "42.426 142.421",
            "#d4f54a",
        ]);
        expect(attribute(picture, "[data-element=p] svg", "viewBox")).toBe("0 0 100 100");
    });

    it("fills with the scene's gradients: linear in percentages, radial about its first point", () => {
        const gradients = [
            {
                id: "sky",
                x1: 0,
                y1: 0.25,
                x2: 1,
                y2: 0.25,
                stops: [
                    { offset: 0, color: "#000000" },
                    { offset: 1, color: "#ffffff", opacity: 0.5 },
                ],
            },
            {
                id: "sun",
                type: "radial",
                x1: 0.5,
                y1: 0.5,
                x2: 0.8,
                y2: 0.9,
                stops: [
                    { offset: 0, color: "#ffcc00" },
                    { offset: 1, color: "#ff0000" },
                ],
            },
        ];
        const picture = drawScene([{ id: "a", type: "rect", fill: "gradient:sky", stroke: "gradient:sun", strokeWidth: 4 }], 0, { more: { gradients } });
        const linear = picture.querySelector("linearGradient");
        expect([linear?.getAttribute("x1"), linear?.getAttribute("y1"), linear?.getAttribute("x2")]).toEqual(["0%", "25%", "100%"]);
        const radial = picture.querySelector("radialGradient");
        expect([radial?.getAttribute("cx"), radial?.getAttribute("cy"), radial?.getAttribute("r")]).toEqual(["50%", "50%", "50%"]);
        expect(attribute(picture, "[data-element=a] rect", "fill")).toBe(`url(#${linear?.getAttribute("id")})`);
        expect(attribute(picture, "[data-element=a] rect", "stroke")).toBe(`url(#${radial?.getAttribute("id")})`);
    });

    it("limits an element to its clip shape", () => {
        const picture = drawScene([{ id: "a", type: "rect", clip: { type: "ellipse", x: 10, y: 10, width: 40, height: 20 } }]);
        const ellipse = picture.querySelector("clipPath ellipse");
        expect([ellipse?.getAttribute("cx"), ellipse?.getAttribute("rx")]).toEqual(["30", "20"]);
    });

    it("fits text into its box and writes numbers grouped with their decimals", () => {
        const picture = drawScene([
            { id: "t", type: "text", text: "一二三四", width: 150, height: 60, fontSize: 50, lineHeight: 1, align: "center" },
            {
                id: "n",
                type: "number",
                value: 1234567.891,
                decimals: 2,
                prefix: "¥",
                suffix: " 元",
                width: 800,
                keyframes: [{ time: 4, values: { value: 0 } }],
            },
        ]);
        expect([attribute(picture, "[data-element=t] g", "font-size"), attribute(picture, "[data-element=t] text", "x")]).toEqual(["37", "75"]);
        expect(texts(picture)).toEqual(["一二三四", "¥1,234,567.89 元"]);
    });
});

describe("a custom scene's images", () => {
    const photo = { url: "data:image/png;base64,iVBORw0KGgo=", width: 400, height: 200 };

    it("draws nothing and raises nothing for an asset missing from imageSources", () => {
        const picture = drawScene([{ id: "img", type: "image", assetId: "gone" }], 0, { imageSources: { other: photo } });
        expect(element(picture, "img")?.innerHTML).toBe("");
    });

    it.each([
        ["whole, fitted inside", { fit: "contain" }, "0 0 400 200", "xMidYMid meet"],
        ["cropped and covering", { fit: "cover", crop: { x: 0.5, y: 0.25, width: 0.5, height: 0.5 } }, "200 50 200 100", "xMidYMid slice"],
    ])("shows a picture %s", (_, more, viewBox, aspect) => {
        const picture = drawScene([{ id: "img", type: "image", assetId: "photo", width: 300, height: 300, ...more }], 0, { imageSources: { photo } });
        expect([attribute(picture, "[data-element=img] svg", "viewBox"), attribute(picture, "[data-element=img] svg", "preserveAspectRatio")]).toEqual([
            viewBox,
            aspect,
        ]);
        expect(attribute(picture, "image", "href")).toBe(photo.url);
    });
});

describe("a custom scene's charts", () => {
    const chart = (chartType: string, values: number[], more: Element = {}) => ({
        id: "c",
        type: "chart",
        chartType,
        width: 600,
        height: 400,
        fontSize: 20,
        data: values.map((value, index) => ({ label: `项${index}`, value })),
        ...more,
    });
    const bars = (picture: HTMLElement) => [...picture.querySelectorAll("[data-element=c] rect")].map((rect) => Number(rect.getAttribute("height")));

    it("draws a bar chart of all 5 without a range from 0 to 5, each bar the plot's whole height", () => {
        const picture = drawScene([chart("bar", [5, 5, 5])]);
        const axis = texts(picture).slice(0, 5);
        expect([axis[0], axis[4]]).toEqual(["0", "5"]);
        // The plot runs from 1.6 × 20 down to 400 − 2.2 × 20.
        expect(bars(picture)).toEqual([324, 324, 324]);
    });

    it.each([
        ["together", false, [162, 162, 162, 162]],
        ["one after another", true, [324, 324]],
    ])("grows bars %s with the reveal", (_, sequential, heights) => {
        expect(bars(drawScene([chart("bar", [5, 5, 5, 5], { reveal: 0.5, sequential })]))).toEqual(heights);
    });

    it("draws a line for its reveal's share and shows each point once the reveal reaches it", () => {
        const picture = drawScene([chart("line", [1, 2, 3, 4, 5], { reveal: 0.5 })]);
        const points = attribute(picture, "polyline", "points")!
            .split(" ")
            .map((point) => point.split(",").map(Number));
        const length = points.slice(1).reduce((sum, [x, y], index) => sum + Math.hypot(x - points[index][0], y - points[index][1]), 0);
        const [shown, gap] = attribute(picture, "polyline", "stroke-dasharray")!.split(" ").map(Number);
        expect(shown).toBeCloseTo(length / 2, 2);
        expect(gap).toBeCloseTo(length + 1, 2);
        expect(picture.querySelectorAll("[data-element=c] circle")).toHaveLength(3);
    });

    it("sweeps a donut's segments clockwise from 12 o'clock in data order, with a legend", () => {
        const picture = drawScene([chart("donut", [1, 1], { reveal: 0.5, suffix: "%" })]);
        const arcs = [...picture.querySelectorAll("[data-element=c] path")].map((path) => path.getAttribute("d"));
        // Centre (198, 192), outer radius min(162, 152), the ring 152 × 0.36 thick drawn on its middle.
        expect(arcs).toEqual(["M198 67.36 A124.64 124.64 0 0 1 198 316.64"]);
        expect(texts(picture)).toEqual(["项0  1%", "项1  1%"]);
    });
});
