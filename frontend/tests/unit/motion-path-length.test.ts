import { describe, expect, it } from "vitest";
import { pathLength, polylineLength, roundedRectLength, shareDash } from "../../src/features/motion/path-length";

describe("stroke lengths in the picture's units", () => {
    it.each([
        ["a straight line", "M 0 0 L 30 40", 50],
        ["relative lines, H and V", "m10 10 l30 40 h-10 v-5", 65],
        ["implicit line-tos after a move", "M0 0 3 4 3 10", 11],
        ["a closed square", "M0 0 H10 V10 H0 Z", 40],
        ["the ring of a gauge, a tenth short of closing", "M 190 100 a 70 70 0 1 1 -0.1 0", 2 * Math.PI * 70 - 0.1],
        ["a half circle", "M0 0 A 50 50 0 0 1 100 0", Math.PI * 50],
        ["an arc too small for its ends is scaled up", "M0 0 A 1 1 0 0 1 100 0", Math.PI * 50],
        ["a straight cubic", "M0 0 C 10 0 20 0 30 0", 30],
        ["a straight smooth cubic after a cubic", "M0 0 C 10 0 20 0 30 0 S 50 0 60 0", 60],
        ["a straight quadratic, relative", "M0 0 q5 0 10 0", 10],
        ["numbers without separators", "M0,0L-3-4", 5],
    ])("%s", (_, d, expected) => {
        expect(pathLength(d)).toBeCloseTo(expected, 1);
    });

    it("measures polylines and rounded rectangles", () => {
        expect(polylineLength("0,0 30,40 30,50")).toBeCloseTo(60, 9);
        expect(polylineLength("5,5")).toBe(0);
        expect(roundedRectLength(100, 50, 0)).toBe(300);
        expect(roundedRectLength(20, 20, 40)).toBeCloseTo(Math.PI * 20, 9);
    });

    it.each([
        [0.5, "50 101"],
        [1, "100 101"],
        [1.5, "100 101"],
        [-1, "0 101"],
    ])("a share of %d of 100 units is the dash %s", (share, dash) => {
        expect(shareDash(100, share)).toBe(dash);
    });
});
