// Where a caption picture puts its text, in the timeline's W × H units: the
// numbers of the export's caption frames (size from H, greedy line breaking
// by estimated widths, baselines up from near the bottom, outline width).
// The player draws these lines over its canvas, so a caption sits where the
// export burns it in.
import { splitCaptionRuns, type CaptionEmphasis } from "./caption-runs";

export const captionTextColour = "#ffffff";
export const captionOutlineColour = "#151515";
export const captionAccentColour = "#d4f54a";

/** Sizes derived once from the canvas. */
export interface CaptionLayout {
    width: number;
    height: number;
    fontSize: number;
    /** The widest line, in em units. */
    maxLineEm: number;
    centreX: number;
    /** The baseline of the last line. */
    baselineY: number;
    outlineWidth: number;
}

export function captionLayout(width: number, height: number): CaptionLayout {
    const fontSize = Math.max(10, Math.round(0.036 * height));
    return {
        width,
        height,
        fontSize,
        maxLineEm: (0.9 * width) / fontSize,
        centreX: 0.5 * width,
        baselineY: 0.93 * height,
        outlineWidth: Math.max(1, 0.08 * fontSize),
    };
}

/** A stretch of one line whose characters share the emphasis flag and the face of their spaces. */
export interface CaptionSpan {
    text: string;
    emphasised: boolean;
    /** Spaces after CJK text: the export's text library sets them in the CJK face, whose space is narrower than the Latin one. */
    cjkSpaces?: true;
}

export interface CaptionLine {
    /** The baseline, in the canvas's units. */
    y: number;
    spans: CaptionSpan[];
}

interface CaptionChar {
    char: string;
    emphasised: boolean;
}

/** Estimated advance in em units: narrow for ASCII, square for everything else. */
export function charEmWidth(char: string): number {
    return char.codePointAt(0)! < 128 ? 0.6 : 1;
}

/** The visible captions as one sequence of characters, a line feed between captions. */
function flatten(visible: readonly CaptionEmphasis[]): CaptionChar[] {
    const sequence: CaptionChar[] = [];
    for (const caption of visible) {
        if (sequence.length > 0) sequence.push({ char: "\n", emphasised: false });
        for (const run of splitCaptionRuns(caption)) for (const char of run.text) sequence.push({ char, emphasised: run.emphasised });
    }
    return sequence;
}

/** Greedy breaking at `maxEm`; a line feed always breaks, and an empty line in the middle stays. */
function breakLines(sequence: readonly CaptionChar[], maxEm: number): CaptionChar[][] {
    const lines: CaptionChar[][] = [];
    let current: CaptionChar[] = [];
    let width = 0;
    for (const item of sequence) {
        const advance = charEmWidth(item.char);
        if (item.char === "\n" || width + advance > maxEm) {
            lines.push(current);
            current = [];
            width = 0;
            if (item.char === "\n") continue;
        }
        current.push(item);
        width += advance;
    }
    if (current.length > 0) lines.push(current);
    return lines;
}

/** Whether the Latin caption face lacks `char`, so that the CJK face draws it. */
function drawnInCjkFace(char: string): boolean {
    const code = char.codePointAt(0)!;
    return (
        (code >= 0x2e80 && code <= 0xa4cf) ||
        (code >= 0xac00 && code <= 0xd7af) ||
        (code >= 0xf900 && code <= 0xfaff) ||
        (code >= 0xfe30 && code <= 0xfe4f) ||
        (code >= 0xff00 && code <= 0xffef) ||
        code >= 0x20000
    );
}

/** The line's spans; a space stays in the face of the character before it, as in the export's text library. */
function spansOf(line: readonly CaptionChar[]): CaptionSpan[] {
    const spans: CaptionSpan[] = [];
    let afterCjk = false;
    for (const { char, emphasised } of line) {
        const cjkSpaces = char === " " && afterCjk;
        if (char !== " ") afterCjk = drawnInCjkFace(char);
        const last = spans[spans.length - 1];
        if (last && last.emphasised === emphasised && (last.cjkSpaces === true) === cjkSpaces) last.text += char;
        else spans.push(cjkSpaces ? { text: char, emphasised, cjkSpaces } : { text: char, emphasised });
    }
    return spans;
}

/** The lines that show `visible` (in caption order): the last on the bottom baseline, each earlier one 1.3 font sizes higher. */
export function captionLines(visible: readonly CaptionEmphasis[], layout: CaptionLayout): CaptionLine[] {
    const lines = breakLines(flatten(visible), layout.maxLineEm);
    return lines.map((line, index) => ({
        y: layout.baselineY - 1.3 * layout.fontSize * (lines.length - 1 - index),
        spans: spansOf(line),
    }));
}
