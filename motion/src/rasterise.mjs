// SVG to PNG with resvg, on the program's own fonts only: the folder
// "fonts" beside the renderer, never the system's.

import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { Resvg } from '@resvg/resvg-js';
import { TEXT_FAMILY } from './draw/text_lines.mjs';

const FONT_FOLDER = fileURLToPath(new URL('../fonts/', import.meta.url));
const TEXT_FONT = `${FONT_FOLDER}NotoSansSC-Bold.otf`;

export function fontFiles() {
    if (!existsSync(TEXT_FONT)) throw new Error(`缺少动画字体：${TEXT_FONT}`);
    return [TEXT_FONT];
}

// Loading a font costs tens of milliseconds per picture, so pictures without
// text get none. `fitWidth` scales the picture to that many pixels wide.
export function rasterise({ svg, usesText }, fitWidth) {
    const options = {
        font: { loadSystemFonts: false, fontFiles: usesText ? fontFiles() : [], defaultFontFamily: TEXT_FAMILY },
        fitTo: fitWidth ? { mode: 'width', value: fitWidth } : { mode: 'original' },
    };
    return new Resvg(svg, options).render().asPng();
}
