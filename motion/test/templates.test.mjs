// The catalogue templates as the renderer draws them (the page's designs):
// every one rasterises at every aspect ratio with its defaults and with a
// full item list, enters from an empty or partly entered frame, holds
// complete, leaves before the end, and reports the same parameters as a
// poster and as frames.

import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { Resvg } from '@resvg/resvg-js';
import { rendererScript, testPictureUrl } from './support.mjs';

const dist = dirname(rendererScript());
const load = (path) => import(join(dist, 'src', path));
const { settleRequest, renderSummary } = await load('render_request.mjs');
const { drawFrame } = await import(join(dist, 'drawing.mjs'));
const { TEXT_FONTS } = await load('fonts.mjs');
const { templateCatalog } = await load('catalog.mjs');
const TEMPLATES = templateCatalog().map((entry) => entry.id);

const SIZES = [[192, 108], [108, 192], [144, 144]];

function settled(templateId, params = {}, [width, height] = SIZES[0], extra = {}) {
    const entry = templateCatalog().find((e) => e.id === templateId);
    return settleRequest({ mode: 'frames', templateId, params, width, height, fps: 30, duration: entry.duration,
        imageUrl: null, imageSources: {}, ...extra });
}

// How much is drawn: every pixel's distance from the frame's own ground.
// Loading the font costs most of a picture, so only these checks load it.
function ink(request, t) {
    const image = new Resvg(drawFrame(request, t).svg, { font: { fontFiles: TEXT_FONTS, loadSystemFonts: false } }).render();
    const pixels = image.pixels;
    const ground = request.params.mode === 'full' ? [...pixels.subarray(0, 4)] : [0, 0, 0, 0];
    let total = 0;
    for (let i = 0; i < pixels.length; i += 4)
        for (let c = 0; c < 4; c += 1) total += Math.abs(pixels[i + c] - ground[c]);
    return total;
}

const hold = (request) => {
    const { motion } = request.params;
    return Math.min(request.duration - motion.exitDuration - 0.2, motion.delay + motion.enterDuration * 2 + 8 * motion.stagger + 1);
};

function fullItems(templateId) {
    for (let count = 8; count > 0; count -= 1) {
        const items = Array.from({ length: count }, (_, i) => ({ label: `第${i + 1}项内容标签较长一些`, detail: `说明文字 ${i + 1}`, value: (i + 1) * 10 }));
        try {
            return { items, request: settled(templateId, { items }) };
        } catch {
            // above this template's item limit
        }
    }
    return null;
}

describe('designed templates', () => {
    test('pictures are self-contained: no style sheet, class rule or variable decides what they show', () => {
        for (const templateId of TEMPLATES) {
            const request = settled(templateId);
            const { svg } = drawFrame(request, hold(request));
            assert.doesNotMatch(svg, /<style|style=|var\(/, templateId);
            assert.match(svg, /font-family="(&#x27;|')Noto Sans SC(&#x27;|'), sans-serif"/, templateId);
        }
    });

    for (const templateId of TEMPLATES) {
        test(`${templateId} draws, enters, holds and leaves`, () => {
            const entry = templateCatalog().find((e) => e.id === templateId);
            const full = entry.fields.includes('items') ? fullItems(templateId) : null;
            for (const size of SIZES) {
                for (const params of [{}, ...(full ? [{ items: full.items }] : []), { text: '很长的标题'.repeat(20), subtitle: '副标题'.repeat(60) }]) {
                    const request = settled(templateId, params, size);
                    for (const t of [0, hold(request)]) {
                        const shapes = new Resvg(drawFrame(request, t).svg, { font: { loadSystemFonts: false } }).render();
                        assert.deepEqual([shapes.width, shapes.height], size);
                    }
                }
            }
            const request = settled(templateId);
            const held = ink(request, hold(request));
            assert.ok(ink(request, 0) < held * 0.9, `${templateId} is already complete at t = 0`);
            const last = (request.frameCount - 1) / request.fps;
            assert.ok(ink(request, last) < held * 0.9, `${templateId} is not leaving at its last frame`);

            const poster = renderSummary(request);
            const owed = renderSummary(settled(templateId, poster.params));
            assert.deepEqual(owed, poster);
        });
    }

    test('motion-wipe shows both project pictures, or its drawn sample when both are empty', () => {
        const url = testPictureUrl('64x48');
        const withPictures = settled('motion-wipe', { imageAssetId: 'a', secondImageAssetId: 'b' }, SIZES[0],
            { imageUrl: url, imageSources: { b: { url, width: 64, height: 48 } } });
        const svg = drawFrame(withPictures, hold(withPictures)).svg;
        assert.equal(svg.split(url).length - 1, 2);
        const sample = settled('motion-wipe');
        assert.doesNotMatch(drawFrame(sample, hold(sample)).svg, /<image/);
    });

    test('speaker-card shows its picture', () => {
        const url = testPictureUrl('64x48');
        const request = settled('speaker-card', { imageAssetId: 'a' }, SIZES[0], { imageUrl: url });
        assert.match(drawFrame(request, hold(request)).svg, new RegExp(`href="${url.replace(/[+/]/g, '\\$&')}"`));
    });
});
