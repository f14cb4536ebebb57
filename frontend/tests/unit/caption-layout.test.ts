import { describe, expect, it } from "vitest";
import { captionLayout, captionLines, type CaptionLine } from "../../src/model/caption-layout";
import { splitCaptionRuns } from "../../src/model/caption-runs";

describe("caption runs", () => {
    const marked = (text: string, highlights?: unknown[], highlight?: boolean) =>
        splitCaptionRuns({ text, highlights: highlights as string[] | undefined, highlight })
            .map((run) => (run.emphasised ? `[${run.text}]` : run.text))
            .join("|");
    it.each([
        ["the longer phrase wins at one place", "abcdef", ["cd", "cdef"], "ab|[cdef]"],
        ["every occurrence, the empty phrase ignored", "banana", ["a", ""], "b|[a]|n|[a]|n|[a]"],
        ["the earliest place first", "dog cat dog", ["cat", "dog"], "[dog]| |[cat]| |[dog]"],
        ["phrases are searched as written, spaces kept", "the cat sat", [" cat ", "cat"], "the|[ cat ]|sat"],
        ["overlapping phrases: the first found, then on after it", "abcd", ["abc", "bcd"], "[abc]|d"],
        ["phrases that occur nowhere", "plain", ["zzz"], "plain"],
        ["case matters", "Cat", ["cat"], "Cat"],
        ["elements that are not text are ignored", "a b", [3, null, "b"], "a |[b]"],
    ])("%s", (_, text, phrases, expected) => {
        expect(marked(text, phrases)).toBe(expected);
    });
    it.each([
        ["highlighted without phrases: whole", undefined, true, "[all of it]"],
        ["highlighted with only empty phrases: whole", [""], true, "[all of it]"],
        ["highlighted with phrases: only the phrases", ["of"], true, "all |[of]| it"],
        ["not highlighted, no phrases", undefined, undefined, "all of it"],
    ])("%s", (_, phrases, highlight, expected) => {
        expect(marked("all of it", phrases, highlight)).toBe(expected);
    });
    it("gives an empty text with phrases no runs at all", () => {
        expect(splitCaptionRuns({ text: "", highlights: ["x"] })).toEqual([]);
    });
});

describe("caption layout", () => {
    const caption = (text: string, highlights?: string[]) => ({ text, highlights });
    const shown = (lines: CaptionLine[]) => lines.map((line) => line.spans.map((span) => (span.emphasised ? `[${span.text}]` : span.text)).join(""));

    it.each([
        [1920, 1080, 39, 3.12],
        [1080, 1920, 69, 5.5200000000000005],
        [320, 180, 10, 1],
        [640, 360, 13, 1.04],
    ])("a %i × %i canvas sets the text at %i px with a %f px outline", (width, height, fontSize, outline) => {
        const layout = captionLayout(width, height);
        expect(layout.fontSize).toBe(fontSize);
        expect(layout.outlineWidth).toBe(outline);
        expect(layout.centreX).toBe(width / 2);
        expect(layout.maxLineEm).toBeCloseTo((0.9 * width) / fontSize, 12);
    });

    it("puts the last line on 0.93 of the height and each earlier one 1.3 font sizes higher, as the export writes them", () => {
        const lines = captionLines([caption("上"), caption("下")], captionLayout(1920, 1080));
        expect(lines.map((line) => line.y)).toEqual([953.7, 1004.4000000000001]);
        expect(captionLines([caption("上\n\n下")], captionLayout(1920, 1080)).map((line) => line.y)).toEqual([903.0000000000001, 953.7, 1004.4000000000001]);
    });

    it.each([
        ["44 CJK characters fit a 1080p line, the 45th breaks", "字".repeat(45), ["字".repeat(44), "字"]],
        ["73 ASCII characters fit, the 74th breaks", "a".repeat(74), ["a".repeat(73), "a"]],
        ["a line feed breaks and an empty line in the middle stays", "上\n\n下", ["上", "", "下"]],
    ])("%s", (_, text, expected) => {
        expect(shown(captionLines([caption(text)], captionLayout(1920, 1080)))).toEqual(expected);
    });

    it("carries an emphasised run across a line break, each line with its own spans", () => {
        const lines = captionLines([caption("好的\n重点内容", ["的\n重点"])], captionLayout(1920, 1080));
        expect(shown(lines)).toEqual(["好[的]", "[重点]内容"]);
    });

    it.each([
        ["a space after CJK text, and the spaces that follow it", "我们用  AI 剪辑", ["我们用", "  ", "AI 剪辑"]],
        ["a space after a fullwidth colon", "注意： done", ["注意：", " ", "done"]],
        ["no space after Latin text or curly quotes", "“What you” see", ["“What you” see"]],
    ])("sets %s in the CJK face, as the export's text library does", (_, text, expected) => {
        const [line] = captionLines([caption(text)], captionLayout(1920, 1080));
        expect(line.spans.map((span) => span.text)).toEqual(expected);
        expect(line.spans.map((span) => span.cjkSpaces === true)).toEqual(expected.map((piece) => piece.trim() === ""));
    });

    it("stacks two visible captions as line groups in caption order", () => {
        expect(shown(captionLines([caption("first one", ["one"]), caption("第二句")], captionLayout(1920, 1080)))).toEqual(["first [one]", "第二句"]);
    });
});
