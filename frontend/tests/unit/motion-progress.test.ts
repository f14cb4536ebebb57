import { describe, expect, it } from "vitest";
import { easeKeyframe, springPosition, springSettleFrame, type KeyframeEasingName } from "../../src/features/motion/easing";
import { animatedValues } from "../../src/features/motion/keyframes";
import {
    contemporaryTiming,
    explainerTiming,
    genericProgress,
    phaseProgress,
    signatureTiming,
    type MotionClock,
} from "../../src/features/motion/motion-progress";
import { motionSchema, type MotionRecord } from "../../src/model/motion-params";
import { checkScene } from "../../src/model/scene-rules";
import type { SceneElement } from "../../src/model/animation-scene";

const motion = (values: Partial<MotionRecord> = {}): MotionRecord => motionSchema.parse(values);
const clock = (t: number, values: Partial<MotionRecord> = {}, duration = 6, fps = 30): MotionClock => ({
    motion: motion(values),
    frame: t * fps,
    fps,
    duration,
});

describe("keyframe easings", () => {
    it.each<[KeyframeEasingName, number, number, number]>([
        ["linear", 0, 0.5, 1],
        ["ease-in", 0, 0.125, 1],
        ["ease-out", 0, 0.875, 1],
        ["ease-in-out", 0, 0.5, 1],
        ["spring", 0, 0.9786000271059189, 1],
    ])("%s is %d, %d and %d at 0, ½ and 1", (easing, start, middle, end) => {
        expect([easeKeyframe(easing, 0), easeKeyframe(easing, 0.5), easeKeyframe(easing, 1)]).toEqual([start, expect.closeTo(middle, 12), end]);
    });

    it("holds the ends outside 0..1", () => {
        expect([easeKeyframe("spring", -0.5), easeKeyframe("ease-in", 1.5)]).toEqual([0, 1]);
    });
});

describe("template springs", () => {
    it.each([
        ["smooth", 0.9296408607704957],
        ["snappy", 0.9290481527197716],
    ] as const)("%s is 0, %d and 1 at the start, middle and end of a 20-frame phase", (easing, middle) => {
        expect([0, 10, 20].map((frame) => phaseProgress(easing, 0, 20 / 30, frame, 30))).toEqual([0, expect.closeTo(middle, 12), 1]);
    });

    it("settles an oscillating spring only once it stays settled", () => {
        const spring = { mass: 0.8, stiffness: 170, damping: 14 };
        const settled = springSettleFrame(spring, 30);
        for (let frame = settled; frame < settled + 90; frame += 1) expect(Math.abs(1 - springPosition(spring, frame / 30))).toBeLessThanOrEqual(0.005);
        expect(Math.abs(1 - springPosition(spring, (settled - 1) / 30))).toBeGreaterThan(0.005);
    });
});

describe("the families' progress", () => {
    it.each([
        ["before the delay", 0, {}, 0, 0, 0],
        ["at the span's end", 0.75, {}, 0, 0, 1],
        ["the second element waits one stagger", 0.1 + 0.16, { easing: "linear" }, 1, 0, 0],
        ["half way, linear", 0.1 + 0.16 + 0.325, { easing: "linear" }, 1, 0, 0.5],
        ["an offset waits too", 0.1 + 0.12 + 0.325, { easing: "linear" }, 0, 0.12, 0.5],
        ["entrance none", 0, { entrance: "none" }, 3, 0.5, 1],
    ] as const)("generic: %s", (_, t, values, i, offset, expected) => {
        expect(genericProgress(clock(t, values), i, offset)).toBeCloseTo(expected, 9);
    });

    it("signature: units follow the instance's length, eased by the fourth power", () => {
        const timing = signatureTiming(clock(1, { easing: "smooth" }, 6));
        // unit = min(1, (6 − 0.1) × 0.42) × 0.65 / 0.65 = 1; local = 1 − 0.1.
        expect(timing.unit).toBeCloseTo(1, 12);
        expect(timing.progress(0)).toBe(1);
        expect(timing.progress(0.54)).toBeCloseTo(1 - (1 - 0.5) ** 4, 12);
        expect(signatureTiming(clock(0, { entrance: "none" })).progress(5)).toBe(1);
        expect(timing.spring).toEqual({ mass: 0.8, stiffness: 170, damping: 17 });
    });

    it("explainer: a quarter of the held time per unit, items 1.25 staggers apart", () => {
        const timing = explainerTiming(clock(0, { easing: "linear", stagger: 0.16 }, 7));
        expect(timing.unit).toBeCloseTo(1, 12);
        expect(timing.itemStep).toBeCloseTo(0.2, 12);
        const half = explainerTiming(clock(0.1 + 2 + 0.325, { easing: "linear" }, 7));
        expect(half.progress(2)).toBeCloseTo(0.5, 9);
    });

    it("contemporary: eased out and elastic, exact at both ends", () => {
        const start = contemporaryTiming(clock(0.1, { enterDuration: 0.75 }, 6));
        expect([start.progress(0), start.elastic(0)]).toEqual([0, 0]);
        const later = contemporaryTiming(clock(6, { enterDuration: 0.75 }, 6));
        expect([later.progress(0), later.elastic(0)]).toEqual([1, 1]);
        const unit = (6 - 0.1 - 0.35) / 5.9;
        const middle = contemporaryTiming(clock(0.1 + 0.4 * unit, { enterDuration: 0.75, easing: "snappy" }, 6));
        expect(middle.progress(0)).toBeCloseTo(1 - 0.5 ** 3, 9);
        expect(middle.elastic(0)).toBeCloseTo((1 - Math.exp(-6 / 3) * Math.cos(11 / 3)) / (1 - Math.exp(-6) * Math.cos(11)), 9);
    });
});

describe("animated values", () => {
    const element = (keyframes: unknown[], more: Record<string, unknown> = {}): SceneElement => {
        const result = checkScene({ name: "s", elements: [{ id: "e", type: "number", value: 10, keyframes, ...more }] });
        if (!result.ok) throw new Error(result.message);
        return result.value.elements[0];
    };

    it.each([
        ["half way to a linear keyframe", [{ time: 2, easing: "linear", values: { opacity: 0 } }], 1, { opacity: 0.5 }],
        ["after the last keyframe", [{ time: 2, easing: "linear", values: { opacity: 0 } }], 3, { opacity: 0 }],
        ["a property no keyframe names keeps its value", [{ time: 2, values: { x: 100 } }], 1, { opacity: 1, value: 10 }],
        [
            "the segment from one keyframe to the next",
            [
                { time: 1, values: { value: 20 } },
                { time: 3, easing: "linear", values: { value: 40 } },
            ],
            2,
            { value: 30 },
        ],
        ["values past their limits are held", [{ time: 2, easing: "spring", values: { scale: 0 } }], 1.9, { scale: 0 }],
    ])("%s", (_, keyframes, t, expected) => {
        const values = animatedValues(element(keyframes), t);
        for (const [key, value] of Object.entries(expected)) expect(values[key as keyof typeof values]).toBeCloseTo(value, 9);
    });
});
