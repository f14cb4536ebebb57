// Text set in lines: explicit line breaks, and wrapping where the next
// character's advance in the text font would pass the box's width.

import { TEXT_FAMILY, textFontMetrics } from '../fonts.mjs';
import { escapeXml, tag } from './svg_text.mjs';

export { TEXT_FAMILY };

const advance = (character) => textFontMetrics().advance(character);

export function measureWidth(text, fontSize) {
    return [...text].reduce((total, character) => total + advance(character), 0) * fontSize;
}

// Wide characters break anywhere; other runs break at spaces, or inside a
// word only when the word alone is wider than the line.
const TOKENS = /[\u2e80-\u9fff\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uffef]|\s+|[^\s\u2e80-\u9fff\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uffef]+/gu;

// Closing punctuation: commas, stops, closing brackets and quotes, and the
// ellipsis, which never start a line.
const CLOSING = /^[)\]},.;:!?%\u2019\u201d\u2026\u2025\u3001\u3002\u3009\u300b\u300d\u300f\u3011\u3015\u3017\u3019\u301b\u301e\u301f\u30fb\uff01\uff05\uff09\uff0c\uff0e\uff1a\uff1b\uff1f\uff3d\uff5d\uff60\uff63\u00bb]/u;

// How many of the line's pieces stay on it when the line breaks before
// `next`: all, unless that would start the next line with closing
// punctuation. At least one stays, and a space ends the search.
function keptBeforeBreak(line, next) {
    let kept = line.length;
    while (kept > 1 && CLOSING.test(kept === line.length ? next : line[kept]) && !/^\s+$/.test(line[kept - 1])) kept -= 1;
    return kept;
}

export function wrapLines(text, fontSize, maxWidth) {
    const lines = [];
    for (const paragraph of text.split('\n')) {
        if (!(maxWidth > 0)) { lines.push(paragraph); continue; }
        let line = [];
        let width = 0;
        const pieces = (paragraph.match(TOKENS) ?? []).flatMap((token) =>
            (measureWidth(token, fontSize) > maxWidth ? [...token] : [token]));
        for (const piece of pieces) {
            const step = measureWidth(piece, fontSize);
            if (line.length === 0 || width + step <= maxWidth) {
                line.push(piece);
                width += step;
            } else if (/^\s+$/.test(piece)) {
                lines.push(line.join('').trimEnd());
                [line, width] = [[], 0];
            } else {
                const kept = keptBeforeBreak(line, piece);
                lines.push(line.slice(0, kept).join('').trimEnd());
                line = [...line.slice(kept), piece];
                width = line.reduce((total, each) => total + measureWidth(each, fontSize), 0);
            }
        }
        lines.push(line.join('').trimEnd());
    }
    return lines;
}

// Lines of text in a box of `width`, the first line box starting at `top`.
export function textLines({ text, fontSize, fontWeight = 700, color, align = 'left', lineHeight = 1.2, width, top = 0,
    left = 0, wrap = true }) {
    const anchor = { left: 'start', center: 'middle', right: 'end' }[align];
    const x = left + { left: 0, center: width / 2, right: width }[align];
    const lines = wrap ? wrapLines(text, fontSize, width) : text.split('\n');
    return lines.map((line, index) => tag('text', {
        x, y: top + (index + 0.5) * lineHeight * fontSize + 0.35 * fontSize,
        'font-family': TEXT_FAMILY, 'font-size': fontSize, 'font-weight': fontWeight, fill: color,
        'text-anchor': anchor,
    }, escapeXml(line))).join('');
}


// The line cut with an ellipsis where it would pass `width`.
export function ellipsis(text, fontSize, width) {
    let line = '';
    for (const character of text) {
        if (measureWidth(`${line}${character}…`, fontSize) > width) break;
        line += character;
    }
    return `${line}…`;
}

// One line in `width`: the size shrinks to `least` of itself, then the line is cut.
export function fittedLine(text, fontSize, width, least = 0.6) {
    const natural = measureWidth(text, fontSize);
    if (natural <= width) return { text, fontSize };
    const size = Math.max(fontSize * least, fontSize * (width / natural));
    return { text: measureWidth(text, size) <= width ? text : ellipsis(text, size, width), fontSize: size };
}
