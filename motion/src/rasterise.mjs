// SVG to PNG with resvg, on the renderer's own fonts only.

import { Resvg } from '@resvg/resvg-js';
import { TEXT_FAMILY } from './fonts.mjs';
import { textFaceFiles } from './text_faces.mjs';

// Pictures without text get no fonts, since loading them is most of a
// picture's cost. `fitWidth` scales the picture to that many pixels wide.
export function rasterise({ svg, usesText }, fitWidth) {
    const options = {
        font: { loadSystemFonts: false, fontFiles: usesText ? textFaceFiles(svg) : [], defaultFontFamily: TEXT_FAMILY },
        fitTo: fitWidth ? { mode: 'width', value: fitWidth } : { mode: 'original' },
    };
    return new Resvg(svg, options).render().asPng();
}
