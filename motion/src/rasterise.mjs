// SVG to PNG with resvg, on the renderer's own fonts only.

import { Resvg } from '@resvg/resvg-js';
import { TEXT_FAMILY, TEXT_FONTS, requireFonts } from './fonts.mjs';

// Loading fonts costs tens of milliseconds per picture, so pictures without
// text get none. `fitWidth` scales the picture to that many pixels wide.
export function rasterise({ svg, usesText }, fitWidth) {
    const options = {
        font: { loadSystemFonts: false, fontFiles: usesText ? requireFonts(TEXT_FONTS) : [], defaultFontFamily: TEXT_FAMILY },
        fitTo: fitWidth ? { mode: 'width', value: fitWidth } : { mode: 'original' },
    };
    return new Resvg(svg, options).render().asPng();
}
