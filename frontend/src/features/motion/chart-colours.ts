// Colours of a donut's segments that have none of their own: neighbouring
// hues of the chart's colour, so that the segments stay apart.

function toHsl(hex: string): [number, number, number] {
    const [r, g, b] = [1, 3, 5].map((at) => Number.parseInt(hex.slice(at, at + 2), 16) / 255);
    const max = Math.max(r, g, b);
    const min = Math.min(r, g, b);
    const l = (max + min) / 2;
    if (max === min) return [0, 0, l];
    const d = max - min;
    const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    const h = max === r ? (g - b) / d + (g < b ? 6 : 0) : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
    return [h * 60, s, l];
}

function toHex([h, s, l]: [number, number, number]): string {
    const k = (n: number) => (n + h / 30) % 12;
    const a = s * Math.min(l, 1 - l);
    const channel = (n: number) => Math.round(255 * (l - a * Math.max(-1, Math.min(k(n) - 3, 9 - k(n), 1))));
    return `#${[0, 8, 4].map((n) => channel(n).toString(16).padStart(2, "0")).join("")}`;
}

export function seriesColour(base: string, index: number, count: number): string {
    if (index === 0) return base;
    const [h, s, l] = toHsl(base);
    const step = Math.min(60, 300 / Math.max(1, count));
    return toHex([(h + index * step) % 360, Math.max(s, 0.35), Math.min(0.85, Math.max(0.2, l + (index % 2 ? -0.08 : 0.04)))]);
}
