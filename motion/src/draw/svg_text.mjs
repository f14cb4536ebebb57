// Small pieces of SVG text. Everything drawn stays within what librsvg
// draws as well as resvg: presentation attributes only, no CSS.

export function escapeXml(text) {
    return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' })[c]);
}

// Numbers with at most three decimals and never in exponent form.
export function num(value) {
    const rounded = Math.round(value * 1000) / 1000;
    return Object.is(rounded, -0) ? '0' : String(rounded);
}

export function attributes(map) {
    return Object.entries(map)
        .filter(([, value]) => value !== undefined && value !== null)
        .map(([key, value]) => ` ${key}="${typeof value === 'number' ? num(value) : escapeXml(value)}"`)
        .join('');
}

export function tag(name, map, content) {
    return content === undefined ? `<${name}${attributes(map)}/>` : `<${name}${attributes(map)}>${content}</${name}>`;
}

// A path drawn from its start to `p` of its length (lengths are estimated by the caller).
export function drawnPath(d, length, p, attributes) {
    if (p <= 0) return '';
    return tag('path', { d, fill: 'none', 'stroke-linecap': 'round', 'stroke-linejoin': 'round',
        'stroke-dasharray': `${num(length)} ${num(length)}`, 'stroke-dashoffset': length * (1 - Math.min(1, p)),
        ...attributes });
}

// A left-to-right (or along x2, y2) gradient of [offset, colour, opacity] stops.
export function linearGradient(id, stops, { x2 = 1, y2 = 0 } = {}) {
    return tag('linearGradient', { id, x1: 0, y1: 0, x2, y2 },
        stops.map(([offset, color, opacity = 1]) => tag('stop', { offset, 'stop-color': color, 'stop-opacity': opacity })).join(''));
}

export const PNG_DATA_URL = /^data:image\/png;base64,[A-Za-z0-9+/]+={0,2}$/;

// Width and height from a PNG data URL's header, or null when it is not one.
export function pngSize(url) {
    if (typeof url !== 'string' || !PNG_DATA_URL.test(url)) return null;
    const header = Buffer.from(url.slice(22, 22 + 44), 'base64');
    if (header.length < 24 || header.toString('latin1', 12, 16) !== 'IHDR') return null;
    return { width: header.readUInt32BE(16), height: header.readUInt32BE(20) };
}

export function svgDocument({ width, height, viewWidth, viewHeight, defs, body }) {
    return `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"${attributes({
        width, height, viewBox: `0 0 ${num(viewWidth)} ${num(viewHeight)}`, preserveAspectRatio: 'xMidYMid meet',
    })}>${defs ? `<defs>${defs}</defs>` : ''}${body}</svg>`;
}
