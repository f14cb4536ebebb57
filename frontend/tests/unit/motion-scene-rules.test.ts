import { describe, expect, it } from "vitest";
import type { AnimationScene } from "../../src/model/animation-scene";
import { chartRange, checkScene, checkSceneDuration, sceneImages } from "../../src/model/scene-rules";

type Element = Record<string, unknown>;
const scene = (elements: Element[], more: Record<string, unknown> = {}) => ({ name: "测试场景", elements, ...more });
const rect = (id: string, more: Element = {}): Element => ({ id, type: "rect", ...more });
const group = (id: string, children: Element[], more: Element = {}): Element => ({ id, type: "group", children, ...more });
const chart = (id: string, chartType: string, values: number[], more: Element = {}): Element => ({
    id,
    type: "chart",
    chartType,
    data: values.map((value, index) => ({ label: `p${index}`, value })),
    ...more,
});
const image = (id: string, assetId: string): Element => ({ id, type: "image", assetId });
const gradient = (id: string) => ({
    id,
    stops: [
        { offset: 0, color: "#000000" },
        { offset: 1, color: "#ffffff" },
    ],
});
/** `levels` groups nested in one another, the innermost holding `inner`. */
const nested = (levels: number, inner: Element[]): Element[] => (levels === 0 ? inner : [group(`g${levels}`, nested(levels - 1, inner))]);

function checked(value: unknown): AnimationScene {
    const result = checkScene(value);
    if (!result.ok) throw new Error(result.message);
    return result.value;
}

describe("checkScene", () => {
    it("completes a scene and its elements with their defaults", () => {
        expect(checked(scene([rect("a")]))).toMatchObject({
            version: 1,
            width: 1920,
            height: 1080,
            background: "transparent",
            gradients: [],
            elements: [{ id: "a", x: 0, width: 400, height: 200, anchorX: 0.5, end: 60, fill: "#d4f54a", stroke: "none", keyframes: [] }],
        });
    });

    it.each([
        ["seven nested groups with a shape inside", scene(nested(7, [rect("deep")]))],
        ["a line chart of two points", scene([chart("c", "line", [1, 2])])],
        ["a bar chart of all 5 without a range", scene([chart("c", "bar", [5, 5, 5])])],
        ["a bar chart of negatives", scene([chart("c", "bar", [-3, 2])])],
        ["a fill naming a gradient of the scene", scene([rect("a", { fill: "gradient:sky" })], { gradients: [gradient("sky")] })],
        ["eight distinct images, one used twice", scene([...Array.from({ length: 8 }, (_, i) => image(`i${i}`, `asset${i}`)), image("again", "asset0")])],
        [
            "128 elements counting groups",
            scene([
                ...Array.from({ length: 100 }, (_, i) => rect(`r${i}`)),
                group(
                    "g",
                    Array.from({ length: 27 }, (_, i) => rect(`c${i}`)),
                ),
            ]),
        ],
        ["a crop within the picture by rounding", scene([{ ...image("i", "a"), crop: { x: 0.5, y: 0, width: 0.500005, height: 1 } }])],
    ])("passes %s", (_, value) => {
        expect(checkScene(value)).toMatchObject({ ok: true });
    });

    it.each([
        ["a group inside eight nested groups", scene(nested(8, [group("innermost", [])])), "元素分组最多八层"],
        ["a group on the eighth level even when empty", scene(nested(7, [group("g8", [])])), "元素分组最多八层"],
        [
            "keyframes at 1 s and 1 s",
            scene([
                rect("box", {
                    keyframes: [
                        { time: 1, values: { x: 1 } },
                        { time: 1, values: { x: 2 } },
                    ],
                }),
            ]),
            "box 的关键帧时间须严格递增",
        ],
        [
            "keyframes going back in time",
            scene([
                rect("box", {
                    keyframes: [
                        { time: 2, values: { x: 1 } },
                        { time: 1, values: { x: 2 } },
                    ],
                }),
            ]),
            "box 的关键帧时间须严格递增",
        ],
        ["an end equal to the start", scene([rect("box", { start: 2, end: 2 })]), "box 的结束时间须晚于开始时间"],
        ["a fill naming a missing gradient", scene([rect("box", { fill: "gradient:sky" })]), "box 引用了不存在的渐变"],
        ["a stroke naming a missing gradient", scene([rect("box", { stroke: "gradient:sky" })], { gradients: [gradient("sea")] }), "box 引用了不存在的渐变"],
        ["a donut of 3 and −1", scene([chart("pie", "donut", [3, -1])]), "环图需要非负数据且总和大于零"],
        ["a donut of zeros", scene([chart("pie", "donut", [0, 0])]), "环图需要非负数据且总和大于零"],
        ["a line chart of one point", scene([chart("trend", "line", [4])]), "折线至少需要两个数据点"],
        ["a range that leaves a value out", scene([chart("bars", "bar", [5, 12], { maxValue: 10 })]), "bars 的坐标范围需要包含全部数据，且最大值大于最小值"],
        [
            "a given range of zero width",
            scene([chart("bars", "bar", [0, 0], { minValue: 0, maxValue: 0 })]),
            "bars 的坐标范围需要包含全部数据，且最大值大于最小值",
        ],
        ["two elements of one id, one inside a group", scene([rect("twin"), group("g", [rect("twin")])]), "元素 ID 重复：twin"],
        ["two gradients of one id", scene([rect("a")], { gradients: [gradient("sky"), gradient("sky")] }), "渐变 ID 重复"],
        [
            "129 elements counting groups",
            scene([
                ...Array.from({ length: 100 }, (_, i) => rect(`r${i}`)),
                group(
                    "g",
                    Array.from({ length: 28 }, (_, i) => rect(`c${i}`)),
                ),
            ]),
            "场景最多包含 128 个元素（含分组）",
        ],
        ["nine distinct images", scene(Array.from({ length: 9 }, (_, i) => image(`i${i}`, `asset${i}`))), "场景最多引用八张不同图片"],
        ["a keyframe that changes nothing", scene([rect("box", { keyframes: [{ time: 1, values: {} }] })]), "关键帧需要至少一个变化属性"],
        ["a crop past the picture's edge", scene([{ ...image("i", "a"), crop: { x: 0.5, y: 0, width: 0.6, height: 1 } }]), "裁切区域超出图片边界"],
    ])("fails %s", (_, value, message) => {
        expect(checkScene(value)).toEqual({ ok: false, message });
    });

    it("reports the gradient rule before the element rules", () => {
        const value = scene([rect("box", { start: 3, end: 1 })], { gradients: [gradient("sky"), gradient("sky")] });
        expect(checkScene(value)).toEqual({ ok: false, message: "渐变 ID 重复" });
    });

    it.each([
        ["an unknown member", scene([rect("a", { color: "#ffffff" })])],
        ["an unknown element type", scene([{ id: "a", type: "video" }])],
        ["path data with other letters", scene([{ id: "p", type: "path", d: "M0 0 L10 10 <script>" }])],
        ["an identifier with a blank", scene([rect("a b")])],
        ["no elements", scene([])],
        ["a keyframe value outside the element's limits", scene([rect("a", { keyframes: [{ time: 1, values: { opacity: 2 } }] })])],
    ])("refuses %s", (_, value) => {
        expect(checkScene(value).ok).toBe(false);
    });
});

describe("checkSceneDuration", () => {
    it.each([
        ["an element starting at the duration", [rect("late", { start: 5 })], "late 的开始时间或关键帧超出动画时长"],
        ["a grouped element starting after it", [group("g", [rect("later", { start: 6 })])], "later 的开始时间或关键帧超出动画时长"],
        ["a keyframe after it", [rect("moving", { keyframes: [{ time: 5.5, values: { x: 3 } }] })], "moving 的开始时间或关键帧超出动画时长"],
    ])("fails %s", (_, elements, message) => {
        expect(checkSceneDuration(checked(scene(elements)), 5)).toEqual({ ok: false, message });
    });

    it("passes a keyframe exactly at the duration and an element starting just before it", () => {
        const value = checked(scene([rect("a", { start: 4.99, keyframes: [{ time: 5, values: { x: 1 } }] })]));
        expect(checkSceneDuration(value, 5)).toEqual({ ok: true, value });
    });
});

describe("sceneImages and chartRange", () => {
    it("lists each image's asset once, at any depth, in the order found", () => {
        expect(sceneImages(checked(scene([image("a", "one"), group("g", [image("b", "two"), image("c", "one")])])))).toEqual(["one", "two"]);
    });

    it.each([
        ["all values 5", [5, 5], {}, { min: 0, max: 5 }],
        ["negatives", [-4, 2], {}, { min: -4, max: 2 }],
        ["zeros widen to one", [0, 0], {}, { min: 0, max: 1 }],
        ["a given minimum", [5, 7], { minValue: 4 }, { min: 4, max: 7 }],
    ])("draws %s on the right axis", (_, values, given, expected) => {
        expect(chartRange({ data: values.map((value) => ({ label: "x", value })), ...given })).toEqual(expected);
    });
});
