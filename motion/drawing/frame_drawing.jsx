// The picture of an animation at one moment, drawn by the page's own
// composition: the same designs, palettes, frame parts and text layout, set
// as static SVG markup. build.mjs bundles this module with the page's
// modules and React into the renderer folder.

import { renderToStaticMarkup } from 'react-dom/server.node';
import { renderComposition } from '../../frontend/src/features/motion/composition';

// Frame i of a run is drawn at i / fps; the page counts in frames, so the
// moment goes back to its frame without the division's rounding.
const frameAt = (t, fps) => Math.round(t * fps * 1e6) / 1e6;

// resvg reads only whole hundreds as weights (650 falls back to normal), so
// each weight becomes the face the page's font matching picks from the two
// static faces: above 500 the Bold, else the Regular.
const faceWeights = (svg) => svg.replace(/font-weight="([0-9.]+)"/g, (_, weight) => `font-weight="${Number(weight) > 500 ? 700 : 400}"`);

export function drawFrame(settled, t) {
    const svg = faceWeights(renderToStaticMarkup(renderComposition(
        settled.templateId,
        settled.params,
        frameAt(t, settled.fps),
        settled.fps,
        settled.width,
        settled.height,
        settled.duration,
        settled.imageUrl ?? undefined,
        settled.imageSources,
    )));
    // Fonts are loaded only for pictures that set text.
    return { svg, usesText: svg.includes('<text') };
}
