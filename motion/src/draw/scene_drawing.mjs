// A custom scene at one moment as SVG: elements in list order while
// start ≤ t < end, each in its own box with its animated properties.

import { animatedProperties } from '../keyframes.mjs';
import { chartRange } from '../scene_rules.mjs';
import { drawChart, sequentialGrowth } from './chart_drawing.mjs';
import { formatNumber } from './number_text.mjs';
import { linearGradient, num, pngSize, tag } from './svg_text.mjs';
import { textLines } from './text_lines.mjs';

function paintValue(paint) {
    if (paint === 'none' || paint === 'transparent') return 'none';
    if (paint.startsWith('gradient:')) return `url(#gradient-${paint.slice(9)})`;
    return paint;
}

function gradientDefinition(gradient) {
    const stops = gradient.stops.map((stop) =>
        tag('stop', { offset: stop.offset, 'stop-color': stop.color, 'stop-opacity': stop.opacity })).join('');
    const id = `gradient-${gradient.id}`;
    if (gradient.type === 'radial') {
        const r = Math.max(Math.abs(gradient.x2 - gradient.x1), Math.abs(gradient.y2 - gradient.y1)) / 2;
        return tag('radialGradient', {
            id, cx: (gradient.x1 + gradient.x2) / 2, cy: (gradient.y1 + gradient.y2) / 2, r: Math.max(r, 0.001),
        }, stops);
    }
    return tag('linearGradient', { id, x1: gradient.x1, y1: gradient.y1, x2: gradient.x2, y2: gradient.y2 }, stops);
}

function strokeAttributes(element) {
    const stroke = paintValue(element.stroke);
    return stroke === 'none' || !(element.strokeWidth > 0) ? {} : { stroke, 'stroke-width': element.strokeWidth };
}

class SceneCanvas {
    constructor(scene, sources, t) {
        this.scene = scene;
        this.sources = sources ?? {};
        this.t = t;
        this.defs = scene.gradients.map(gradientDefinition);
        this.usesText = false;
    }

    clipPath(id, shape) {
        this.defs.push(tag('clipPath', { id }, shape));
        return `url(#${id})`;
    }

    elements(list) {
        return list.filter((element) => element.start <= this.t && this.t < element.end)
            .map((element) => this.element(element)).join('');
    }

    element(element) {
        const p = animatedProperties(element, this.t);
        if (p.opacity <= 0) return '';
        const [w, h] = [p.width, p.height];
        const pivotX = element.anchorX * w;
        const pivotY = element.anchorY * h;
        const transform = `translate(${num(p.x + pivotX)} ${num(p.y + pivotY)}) rotate(${num(p.rotation)}) ` +
            `scale(${num(p.scale * p.scaleX)} ${num(p.scale * p.scaleY)}) translate(${num(-pivotX)} ${num(-pivotY)})`;
        let content = this.content(element, p);
        // Lines and arrows grow by their reveal, charts by their points; the rest is uncovered sideways.
        if (!['line', 'arrow', 'chart'].includes(element.type) && p.reveal < 1)
            content = tag('g', { 'clip-path': this.clipPath(`reveal-${element.id}`, tag('rect', { width: p.reveal * w, height: h })) }, content);
        if (element.clip) {
            const c = element.clip;
            const shape = c.type === 'ellipse'
                ? tag('ellipse', { cx: c.x + c.width / 2, cy: c.y + c.height / 2, rx: c.width / 2, ry: c.height / 2 })
                : tag('rect', { x: c.x, y: c.y, width: c.width, height: c.height, rx: Math.min(c.radius, c.width / 2, c.height / 2) });
            content = tag('g', { 'clip-path': this.clipPath(`clip-${element.id}`, shape) }, content);
        }
        return tag('g', { transform, opacity: p.opacity < 1 ? p.opacity : undefined }, content);
    }

    content(element, p) {
        const [w, h] = [p.width, p.height];
        switch (element.type) {
        case 'rect':
            return tag('rect', { width: w, height: h, rx: Math.min(element.radius, w / 2, h / 2) || undefined,
                fill: paintValue(element.fill), ...strokeAttributes(element) });
        case 'ellipse':
            return tag('ellipse', { cx: w / 2, cy: h / 2, rx: w / 2, ry: h / 2, fill: paintValue(element.fill),
                ...strokeAttributes(element) });
        case 'path': {
            const path = tag('path', { d: element.d, fill: paintValue(element.fill), ...strokeAttributes(element) });
            const box = element.viewBox;
            return box ? tag('svg', { width: w, height: h, viewBox: `${num(box.x)} ${num(box.y)} ${num(box.width)} ${num(box.height)}`,
                preserveAspectRatio: 'xMidYMid meet', overflow: 'visible' }, path) : path;
        }
        case 'line':
        case 'arrow':
            return this.line(element, w * p.reveal, h * p.reveal);
        case 'text':
            this.usesText = true;
            return textLines({ ...element, width: w });
        case 'number':
            this.usesText = true;
            return textLines({ ...element, text: formatNumber(p.value, element), width: w, wrap: false });
        case 'image':
            return this.image(element, w, h);
        case 'chart':
            this.usesText = true;
            return this.chart(element, w, h, p.reveal);
        case 'group':
            return this.elements(element.children);
        default:
            return '';
        }
    }

    line(element, x2, y2) {
        const stroke = { stroke: element.stroke, 'stroke-width': element.strokeWidth, 'stroke-linecap': 'round' };
        let body = tag('line', { x1: 0, y1: 0, x2, y2, ...stroke });
        const length = Math.hypot(x2, y2);
        if (element.type === 'arrow' && length > 0) {
            const [ux, uy] = [x2 / length, y2 / length];
            const size = element.arrowSize;
            const back = [x2 - ux * size, y2 - uy * size];
            const points = [[x2, y2], [back[0] - uy * size * 0.5, back[1] + ux * size * 0.5],
                [back[0] + uy * size * 0.5, back[1] - ux * size * 0.5]];
            body += tag('polygon', { points: points.map(([x, y]) => `${num(x)},${num(y)}`).join(' '), fill: element.stroke });
        }
        return body;
    }

    image(element, w, h) {
        const source = this.sources[element.assetId];
        const picture = pngSize(source?.url);
        if (!picture) return tag('rect', { width: w, height: h, fill: '#2a3138', stroke: '#56616b', 'stroke-width': 2 });
        const crop = element.crop ?? { x: 0, y: 0, width: 1, height: 1 };
        const viewBox = [crop.x * picture.width, crop.y * picture.height, crop.width * picture.width,
            crop.height * picture.height].map(num).join(' ');
        return tag('svg', { width: w, height: h, viewBox,
            preserveAspectRatio: element.fit === 'cover' ? 'xMidYMid slice' : 'xMidYMid meet' },
        tag('image', { width: picture.width, height: picture.height, 'xlink:href': source.url }));
    }

    chart(element, w, h, reveal) {
        const weights = element.data.map((point) => (element.chartType === 'donut' ? Math.max(0, point.value) : 1));
        let clips = 0;
        const paintId = () => `chart-${element.id}-${(clips += 1)}`;
        return drawChart({
            type: element.chartType,
            points: element.data,
            color: element.color,
            textColor: element.textColor,
            gridColor: element.gridColor,
            fontSize: element.fontSize,
            strokeWidth: element.strokeWidth,
            range: element.chartType === 'donut' ? null : chartRange(element),
            innerRadius: element.innerRadius,
            showValues: element.showValues,
            valueText: (value) => formatNumber(value, { decimals: element.decimals, suffix: element.suffix }),
            legendText: (value) => formatNumber(value, { decimals: element.decimals, suffix: element.suffix }),
            grown: element.sequential ? sequentialGrowth(reveal, weights) : () => reveal,
            lineGrowth: element.sequential ? 'trace' : 'rise',
            area: true,
            defs: {
                clip: (box) => this.clipPath(paintId(), tag('rect', box)),
                gradient: (stops, direction) => {
                    const id = paintId();
                    this.defs.push(linearGradient(id, stops, direction));
                    return `url(#${id})`;
                },
            },
        }, w, h).svg;
    }
}

// The scene's own picture: background and elements, in scene pixels.
export function drawScene(scene, sources, t) {
    const canvas = new SceneCanvas(scene, sources, t);
    const background = scene.background === 'transparent' ? ''
        : tag('rect', { width: scene.width, height: scene.height, fill: scene.background });
    const body = background + canvas.elements(scene.elements);
    return { defs: canvas.defs.join(''), body, usesText: canvas.usesText };
}
