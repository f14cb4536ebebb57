// The one drawing of an animation: a settled request at time t as SVG text,
// used alike for stills, posters and frames.

import { drawScene } from './scene_drawing.mjs';
import { svgDocument } from './svg_text.mjs';
import { drawCatalogTemplate } from '../templates/catalog_drawings.mjs';

export function drawFrame(settled, t) {
    const scene = settled.params.scene;
    const sources = settled.imageSources;
    const { defs, body, usesText } = scene ? drawScene(scene, sources, t) : drawCatalogTemplate(settled, t);
    const svg = svgDocument({
        width: settled.width,
        height: settled.height,
        viewWidth: scene ? scene.width : settled.width,
        viewHeight: scene ? scene.height : settled.height,
        defs,
        body,
    });
    return { svg, usesText };
}
