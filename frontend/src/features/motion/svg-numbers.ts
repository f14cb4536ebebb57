// Numbers as the pictures write them: at most three decimals, never "-0".
export function num(value: number): number {
    const rounded = Math.round(value * 1000) / 1000;
    return Object.is(rounded, -0) ? 0 : rounded;
}

/** An SVG transform that moves by (x, y), then rotates and scales about the pivot (px, py). */
export function placement(x: number, y: number, rotation: number, scaleX: number, scaleY: number, px: number, py: number): string {
    return `translate(${num(x + px)} ${num(y + py)}) rotate(${num(rotation)}) scale(${num(scaleX)} ${num(scaleY)}) translate(${num(-px)} ${num(-py)})`;
}

/** Makes the ids of one picture's paint servers and clips unique on the page. */
export type SvgIds = (name: string) => string;

export const svgIdsFrom =
    (prefix: string): SvgIds =>
    (name) =>
        `${prefix}-${name}`;

/**
 * The face of pictures' text, named outright as a presentation attribute:
 * the renderer draws the same markup outside the page, without its style
 * sheets, with the same Regular and Bold files.
 */
export const pictureFont = { fontFamily: "'Noto Sans SC', sans-serif" };
