import { describe, expect, it } from "vitest";
import { fitSceneText, groupedNumber, keepLines, templateTextLines, typedLines, wrapText } from "../../src/features/motion/text-layout";

describe("wrapText", () => {
    it.each([
        ["a short line stays whole", "abc", 10, ["abc"]],
        ["a break before the character that would pass the width", "abcdef", 2, ["abc", "def"]],
        ["wide characters count one each", "一二三四五", 2, ["一二", "三四", "五"]],
        ["mixed widths", "ab一二", 2, ["ab", "一二"]],
        ["every line break breaks", "a\n\nb", 10, ["a", "", "b"]],
        ["at least one character a line", "一二", 0.5, ["一", "二"]],
    ])("%s", (_, text, units, lines) => {
        expect(wrapText(text, units, 0.56)).toEqual(lines);
    });
});

describe("line limits and typing", () => {
    it.each([
        ["fewer lines than allowed are kept", ["ab", "cd"], 3, ["ab", "cd"]],
        ["the last kept line loses a character for the ellipsis", ["abc", "def", "ghi"], 2, ["abc", "de…"]],
        ["no room keeps nothing", ["abc"], 0, []],
    ])("%s", (_, lines, count, kept) => {
        expect(keepLines(lines, count)).toEqual(kept);
    });

    it("ends a template text box after five lines", () => {
        const lines = templateTextLines("一".repeat(40), 10, 50);
        expect(lines).toHaveLength(5);
        expect(lines[4]).toBe("一一一一…");
    });

    it.each([
        [0, ["", ""]],
        [0.01, ["a", ""]],
        [0.5, ["abc", ""]],
        [0.6, ["abc", "d"]],
        [1, ["abc", "def"]],
    ])("typing %d of the characters shows the first ceil(share × count)", (share, shown) => {
        expect(typedLines(["abc", "def"], share)).toEqual(shown);
    });
});

describe("fitSceneText", () => {
    it("keeps the size when the lines fit, and shrinks by one until they do", () => {
        expect(fitSceneText("一二三", 50, 1, 150, 60)).toEqual({ lines: ["一二三"], size: 50 });
        // Four characters at 50 wrap into two lines of 100 in a box 60 high; at 37 they fit on one line of 148 units.
        expect(fitSceneText("一二三四", 50, 1, 150, 60)).toEqual({ lines: ["一二三四"], size: 37 });
    });

    it("finds the size that shrinking one by one would reach", () => {
        const stepwise = (text: string, fontSize: number, lineHeight: number, width: number, height: number) => {
            let size = fontSize;
            while (size > 8 && wrapText(text, width / size, 0.56).length * size * lineHeight > height) size = Math.max(8, size - 1);
            return size;
        };
        const texts = ["一二三四五六七八九十", "Motion graphics in the page", "混合 mixed 文字 text\n第二段", "a"];
        for (const text of texts)
            for (const [fontSize, lineHeight, width, height] of [
                [64, 1.2, 300, 100],
                [1000, 0.8, 40, 30],
                [90.5, 1.5, 640, 150],
                [12, 3, 50, 5],
                [200, 1, 1000, 400],
            ])
                expect(fitSceneText(text, fontSize, lineHeight, width, height).size, `${text} ${fontSize}`).toBe(
                    stepwise(text, fontSize, lineHeight, width, height),
                );
    });

    it("stops at size 8 and cuts the text it cannot show", () => {
        const fitted = fitSceneText("一".repeat(100), 64, 1.25, 40, 20);
        expect(fitted.size).toBe(8);
        // At size 8 the box is five characters wide and two lines of 10 high.
        expect(fitted.lines).toEqual(["一一一一一", "一一一一…"]);
    });
});

describe("groupedNumber", () => {
    it.each([
        [0, 0, "0"],
        [999, 0, "999"],
        [1234.5, 2, "1,234.50"],
        [128640, 0, "128,640"],
        [-1234567.891, 1, "-1,234,567.9"],
        [-0.0001, 2, "0.00"],
        [1e12, 3, "1,000,000,000,000.000"],
    ])("writes %d with %d decimals as %s", (value, decimals, text) => {
        expect(groupedNumber(value, decimals)).toBe(text);
    });
});
