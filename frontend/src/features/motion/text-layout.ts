// Text set without measuring fonts: every character counts a fixed width in
// units of the font size (narrow below code 256, square otherwise), so the
// lines are the same in every browser and in tests.

export const ellipsis = "…";

/** Lines of `text` for a box `units` font sizes wide: a break before a character that would pass it, and at every line break. */
export function wrapText(text: string, units: number, narrow: number): string[] {
    const lines: string[] = [];
    for (const paragraph of text.split("\n")) {
        let line = "";
        let width = 0;
        for (const character of paragraph) {
            const advance = (character.codePointAt(0) ?? 0) < 256 ? narrow : 1;
            if (line !== "" && width + advance > units) {
                lines.push(line);
                [line, width] = ["", 0];
            }
            line += character;
            width += advance;
        }
        lines.push(line);
    }
    return lines;
}

/** At most `count` lines; when text remains, the last loses one character and ends with "…". */
export function keepLines(lines: string[], count: number): string[] {
    if (lines.length <= count) return lines;
    const kept = lines.slice(0, Math.max(0, count));
    if (kept.length === 0) return kept;
    const last = [...kept[kept.length - 1]];
    kept[kept.length - 1] = last.slice(0, Math.max(0, last.length - 1)).join("") + ellipsis;
    return kept;
}

export interface FittedText {
    lines: string[];
    size: number;
}

/** A scene text in its box: the size shrinks by 1 (not below 8) until the wrapped lines fit the height. */
export function fitSceneText(text: string, fontSize: number, lineHeight: number, width: number, height: number): FittedText {
    const sizeAfter = (steps: number) => Math.max(8, fontSize - steps);
    const fits = (size: number) => wrapText(text, width / size, 0.56).length * size * lineHeight <= height;
    // Smaller sizes never need more lines, so the first fitting step is found by halving, not by walking down from 1000.
    let [low, high] = [0, Math.max(0, Math.ceil(fontSize - 8))];
    if (fits(sizeAfter(0))) high = 0;
    while (low < high) {
        const middle = Math.floor((low + high) / 2);
        if (fits(sizeAfter(middle))) high = middle;
        else low = middle + 1;
    }
    const size = sizeAfter(high);
    return { lines: keepLines(wrapText(text, width / size, 0.56), Math.floor(height / (size * lineHeight))), size };
}

/** A template's text box: wrapped to `width`, at most `maxLines` lines. */
export function templateTextLines(text: string, size: number, width: number, maxLines = 5): string[] {
    return keepLines(wrapText(text, width / size, 0.57), maxLines);
}

/** `value` with exactly `decimals` fraction digits and its whole part grouped in thousands with commas. */
export function groupedNumber(value: number, decimals: number): string {
    const fixed = Math.abs(value).toFixed(decimals);
    const [whole, fraction] = fixed.split(".");
    const sign = value < 0 && Number(fixed) !== 0 ? "-" : "";
    return `${sign}${whole.replace(/\B(?=(\d{3})+$)/g, ",")}${fraction === undefined ? "" : `.${fraction}`}`;
}

/** The lines as far as a typewriter has typed `share` of their characters (rounded up); lines not reached are empty. */
export function typedLines(lines: readonly string[], share: number): string[] {
    if (share >= 1) return [...lines];
    let remaining = Math.ceil([...lines.join("")].length * Math.max(0, share));
    return lines.map((line) => {
        const characters = [...line];
        const shown = characters.slice(0, Math.max(0, remaining)).join("");
        remaining -= characters.length;
        return shown;
    });
}
