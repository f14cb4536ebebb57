import { describe, expect, it } from "vitest";
import { rowEndingBelow, rowOffsets, rowsMeeting } from "../../src/ui/row-offsets";

// Five rows of 10, 30, 10, 50 and 10 px with 4 px between: tops 0, 14, 48, 62, 116; height 126.
const heights = [10, 30, 10, 50, 10];
const offsets = rowOffsets(heights.length, (index) => heights[index]!, 4);

describe("rows of a long list at their heights", () => {
    it("stand one after another with the gap between, none after the last", () => {
        expect([...offsets.tops]).toEqual([0, 14, 48, 62, 116, 126]);
        expect([...rowOffsets(0, () => 10, 4).tops]).toEqual([0]);
    });

    it.each<[string, number, number, number | undefined, number[]]>([
        ["the stretch from the top", 0, 20, undefined, [0, 1]],
        ["a stretch inside one tall row", 70, 100, undefined, [3]],
        ["a stretch inside the gap after a row, which goes with the row", 11, 13, undefined, [0]],
        ["a stretch that ends where a row starts", 0, 48, undefined, [0, 1]],
        ["a stretch past the end", 200, 300, undefined, []],
        ["everything", -Infinity, Infinity, undefined, [0, 1, 2, 3, 4]],
        ["a kept row far below", 0, 20, 4, [0, 1, 4]],
        ["a kept row far above", 120, 130, 0, [0, 4]],
        ["a kept row already drawn", 0, 20, 1, [0, 1]],
        ["a kept row that is no longer there", 0, 20, 9, [0, 1]],
    ])("meeting %s", (_, from, to, kept, rows) => {
        expect(rowsMeeting(offsets, from, to, kept)).toEqual(rows);
    });

    it.each<[number, number]>([
        [-5, 0],
        [0, 0],
        [10, 0],
        [13, 0],
        [14, 1],
        [125, 4],
        [126, 5],
    ])("the first row ending below %d is %d", (y, row) => {
        expect(rowEndingBelow(offsets, y)).toBe(row);
    });
});
