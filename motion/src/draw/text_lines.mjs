// Text set in lines: explicit line breaks, and wrapping at an estimated
// advance so that a line stays within its box (wide glyphs take one em).

import { escapeXml, num, tag } from './svg_text.mjs';

export const TEXT_FAMILY = 'Noto Sans SC';

const WIDE = /[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]/u;

function advance(character) {
    if (WIDE.test(character)) return 1;
    if (character === ' ') return 0.3;
    return /[A-Z0-9]/.test(character) ? 0.66 : 0.56;
}

export function estimateWidth(text, fontSize) {
    return [...text].reduce((total, character) => total + advance(character), 0) * fontSize;
}

export function wrapLines(text, fontSize, maxWidth) {
    const lines = [];
    for (const paragraph of text.split('\n')) {
        if (!(maxWidth > 0)) { lines.push(paragraph); continue; }
        let line = '';
        let width = 0;
        for (const character of paragraph) {
            const step = advance(character) * fontSize;
            if (line && width + step > maxWidth) {
                lines.push(line);
                line = '';
                width = 0;
            }
            line += character;
            width += step;
        }
        lines.push(line);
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

export { num };
