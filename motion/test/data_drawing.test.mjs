// Numbers, counters and charts: figures read their final value once counted,
// chart elements draw negative points under the zero line and sectors by
// their values, the progress ring fills its share, and a poster's parameters
// are those of the frames' manifest.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { Resvg } from '@resvg/resvg-js';
import { rendererScript, runRenderer } from './support.mjs';

const dist = dirname(rendererScript());
const load = (path) => import(join(dist, 'src', path));
const { settleRequest, posterSeconds } = await load('render_request.mjs');
const { drawFrame } = await import(join(dist, 'drawing.mjs'));
const { templateCatalog } = await load('catalog.mjs');

function template(templateId, params = {}, [width, height] = [480, 270]) {
    const entry = templateCatalog().find((e) => e.id === templateId);
    return settleRequest({ mode: 'frames', templateId, params, width, height, fps: 30, duration: entry.duration, imageSources: {} });
}

// Halfway between the poster moment and the start of the exit.
function midHold(settled) {
    return (posterSeconds(settled) + settled.duration - settled.params.motion.exitDuration) / 2;
}

// Each text's own words, a unit set in a smaller tspan after them left out.
const texts = (svg) => [...svg.matchAll(/<text[^>]*>(.*?)<\/text>/g)].map((match) => match[1].replace(/<tspan.*?<\/tspan>/g, ''));

function pixels(svg) {
    const image = new Resvg(svg, { font: { loadSystemFonts: false } }).render();
    const rgba = image.pixels; // a fresh copy on every read of the getter
    return { width: image.width, at: (x, y) => [...rgba.subarray((y * image.width + x) * 4, (y * image.width + x) * 4 + 3)] };
}

describe('counters at mid-hold show their final value', () => {
    const cases = [
        ['revenue-counter', {}, ['¥128,640']],
        ['stat-counter', {}, ['75%']],
        ['stat-counter', { value: 1234567.891, decimals: 2, prefix: '$', suffix: ' M', from: 1000 }, ['$1,234,567.89 M']],
        ['stat-counter', { value: -2500, suffix: '' }, ['-2,500']],
        ['progress-ring', { value: 82 }, ['82%']],
        ['signature-orbit', {}, ['128%']],
        ['motion-metrics', {}, ['12,800', '86', '12']],
        ['comparison-card', {}, ['62', '88']],
        ['donut-chart', {}, ['45%']],
    ];
    for (const [templateId, params, expected] of cases) {
        test(`${templateId} ${JSON.stringify(params)}`, () => {
            const settled = template(templateId, params);
            const shown = texts(drawFrame(settled, midHold(settled)).svg);
            for (const text of expected) assert.ok(shown.includes(text), `${text} not among ${JSON.stringify(shown)}`);
        });
    }

    test('a counter is still counting early in its entrance', () => {
        const settled = template('revenue-counter');
        assert.ok(!texts(drawFrame(settled, 0.5).svg).includes('¥128,640'));
    });
});

// A custom scene of one chart element filling a 200 × 200 black picture.
function chartScene(chart, t = 1) {
    const settled = settleRequest({ mode: 'frames', templateId: 'custom-scene', width: 200, height: 200, fps: 10, duration: 2, imageSources: {},
        params: { scene: { name: 'chart', width: 200, height: 200, background: '#000000',
            elements: [{ id: 'c', type: 'chart', x: 0, y: 0, width: 200, height: 200, fontSize: 8, showValues: false, ...chart }] } } });
    return drawFrame(settled, t).svg;
}

const RED = [255, 0, 0];
const GREEN = [0, 255, 0];
const BLUE = [0, 0, 255];

describe('chart elements', () => {
    const bars = { chartType: 'bar', data: [{ label: 'up', value: 10, color: '#ff0000' }, { label: 'down', value: -10, color: '#00ff00' }] };

    test('a negative bar hangs below the zero line, a positive one stands on it', () => {
        // Plot from x 50 to 182 and y 12.8 to 182.4, so zero sits at y = 97.6; bars centred at x 83 and 149.
        const drawn = pixels(chartScene(bars));
        assert.deepEqual(drawn.at(83, 60), RED);
        assert.notDeepEqual(drawn.at(83, 130), RED);
        assert.deepEqual(drawn.at(149, 130), GREEN);
        assert.notDeepEqual(drawn.at(149, 60), GREEN);
    });

    test('bars grow with the element\'s reveal keyframes', () => {
        const growing = { ...bars, keyframes: [{ time: 0, values: { reveal: 0 } }, { time: 1, easing: 'linear', values: { reveal: 1 } }] };
        const start = pixels(chartScene(growing, 0));
        assert.notDeepEqual(start.at(83, 80), RED);
        const half = pixels(chartScene(growing, 0.5));
        assert.deepEqual(half.at(83, 80), RED, 'half grown reaches 42 px above zero');
        assert.notDeepEqual(half.at(83, 30), RED);
        assert.deepEqual(pixels(chartScene(growing, 1.5)).at(83, 30), RED);
    });

    test('a line chart draws below zero for a negative point', () => {
        const line = { chartType: 'line', color: '#00ff00', strokeWidth: 6, data: [{ label: 'a', value: -10 }, { label: 'b', value: -10 }] };
        const drawn = pixels(chartScene({ ...line, minValue: -10, maxValue: 10 }));
        // Both points at the plot's bottom (y = 182.4): the line runs along it.
        assert.deepEqual(drawn.at(116, 182), GREEN);
        assert.notDeepEqual(drawn.at(116, 97), GREEN);
    });

    test('donut sectors span angles in proportion to their values', () => {
        const donut = { chartType: 'donut', innerRadius: 0.5, data: [{ label: 'a', value: 1, color: '#ff0000' }, { label: 'b', value: 3, color: '#0000ff' }] };
        // Centred at (0.33, 0.48) of the box, outer radius min(0.27 w, 0.38 h), the ring half of it.
        const [cx, cy, outer] = [66, 96, 54];
        const drawn = pixels(chartScene(donut));
        const at = (degrees) => {
            const a = ((degrees - 90) * Math.PI) / 180;
            const r = outer * 0.75;
            return drawn.at(Math.round(cx + Math.cos(a) * r), Math.round(cy + Math.sin(a) * r));
        };
        assert.deepEqual(at(45), RED);
        for (const degrees of [135, 225, 315]) assert.deepEqual(at(degrees), BLUE, `${degrees}°`);
    });
});

test('progress-ring at 82 fills 82 % of its ring', () => {
    const settled = template('progress-ring', { value: 82, accent: '#ff00ff', theme: 'studio', mode: 'full' }, [600, 600]);
    const image = new Resvg(drawFrame(settled, midHold(settled)).svg, { font: { loadSystemFonts: false } }).render();
    const rgba = image.pixels;
    const magenta = (x, y) => {
        const i = (y * image.width + x) * 4;
        return rgba[i] > 200 && rgba[i + 1] < 60 && rgba[i + 2] > 200;
    };
    let [left, right, top, bottom] = [Infinity, -Infinity, Infinity, -Infinity];
    for (let y = 0; y < image.height; y += 1)
        for (let x = 0; x < image.width; x += 1)
            if (magenta(x, y)) [left, right, top, bottom] = [Math.min(left, x), Math.max(right, x), Math.min(top, y), Math.max(bottom, y)];
    const [cx, cy] = [(left + right) / 2, (top + bottom) / 2];
    let ring = 0;
    while (magenta(Math.round(cx + (right - cx) - ring), Math.round(cy))) ring += 1;
    const r = right - cx - ring / 2;
    const filled = (share) => {
        const a = share * 2 * Math.PI - Math.PI / 2;
        return magenta(Math.round(cx + Math.cos(a) * r), Math.round(cy + Math.sin(a) * r));
    };
    for (const share of [0.05, 0.4, 0.79]) assert.ok(filled(share), `${share} of the ring is filled`);
    for (const share of [0.85, 0.95]) assert.ok(!filled(share), `${share} of the ring is empty`);
});

test('checklist ticks only the checked items', () => {
    const settled = template('checklist', { items: [{ label: '一' }, { label: '二', checked: false }, { label: '三' }] });
    const svg = drawFrame(settled, midHold(settled)).svg;
    assert.equal(svg.match(/stroke-dasharray/g).length, 2);
});

describe('poster and frames agree', () => {
    for (const templateId of ['bar-chart', 'revenue-counter', 'donut-chart']) {
        test(`${templateId}: the poster's parameters are the manifest's, and it shows the counted result`, async () => {
            const request = { templateId, params: {}, width: 96, height: 54, fps: 2, imageUrl: null, imageSources: {} };
            const poster = await runRenderer({ ...request, mode: 'poster' });
            assert.equal(poster.status, 0, poster.stderr);
            const frames = await runRenderer({ ...request, mode: 'frames' }, { fileName: 'render-request.json' });
            assert.equal(frames.status, 0, frames.stderr);
            const answer = JSON.parse(poster.stdout);
            const manifest = JSON.parse(readFileSync(join(frames.outputDir, 'manifest.json'), 'utf8'));
            assert.deepEqual({ params: answer.params, fps: answer.fps, frameCount: answer.frameCount, renderVersion: answer.renderVersion }, manifest);
            if (templateId === 'revenue-counter') assert.ok(texts(answer.svg).includes('¥128,640'));
        });
    }
});
