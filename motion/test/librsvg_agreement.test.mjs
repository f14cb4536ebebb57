// The program draws posters with librsvg, the renderer its frames with
// resvg: a poster of every element kind must look the same in both.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { readPicture, runRenderer, temporaryFolder, testPictureUrl } from './support.mjs';

const FONTS = fileURLToPath(new URL('../../third_party/fonts/', import.meta.url));

const scene = {
    name: '对照', width: 320, height: 180, background: '#101820',
    gradients: [{ id: 'g', stops: [{ offset: 0, color: '#ff795f' }, { offset: 1, color: '#6ae6c7' }] },
        { id: 'r', type: 'radial', stops: [{ offset: 0, color: '#ffffff' }, { offset: 1, color: '#000000', opacity: 0 }] }],
    elements: [
        { id: 'box', type: 'rect', x: 10, y: 10, width: 100, height: 50, radius: 8, fill: 'gradient:g', stroke: '#ffffff', strokeWidth: 2 },
        { id: 'glow', type: 'ellipse', x: 120, y: 10, width: 60, height: 50, fill: 'gradient:r', reveal: 0.7 },
        { id: 'words', type: 'text', x: 10, y: 70, width: 200, height: 40, text: '对照 Test', fontSize: 28, align: 'center' },
        { id: 'count', type: 'number', x: 220, y: 70, width: 90, height: 40, value: 1234.5, decimals: 1, fontSize: 20 },
        { id: 'rule', type: 'line', x: 10, y: 120, width: 140, height: 0 },
        { id: 'pointer', type: 'arrow', x: 160, y: 120, width: 60, height: 30, arrowSize: 12 },
        { id: 'shape', type: 'path', x: 230, y: 110, width: 60, height: 60, d: 'M0 0 L10 0 L5 10 Z', viewBox: { width: 10, height: 10 },
            fill: '#c4aeff', rotation: 15, clip: { type: 'ellipse', width: 50, height: 50 } },
        { id: 'pic', type: 'image', assetId: 'p', x: 190, y: 10, width: 120, height: 50, fit: 'cover', crop: { x: 0.1, y: 0.1, width: 0.8, height: 0.8 } },
        { id: 'bars', type: 'chart', chartType: 'bar', x: 120, y: 60, width: 90, height: 50, fontSize: 8,
            data: [{ label: 'a', value: 3 }, { label: 'b', value: -2, color: '#ff795f' }] },
        { id: 'trend', type: 'chart', chartType: 'line', x: 10, y: 100, width: 90, height: 40, fontSize: 8, strokeWidth: 2,
            showValues: false, data: [{ label: 'a', value: 1 }, { label: 'b', value: 3 }, { label: 'c', value: 2 }] },
        { id: 'share', type: 'chart', chartType: 'donut', x: 260, y: 120, width: 60, height: 60, fontSize: 8, showValues: false,
            data: [{ label: 'a', value: 1 }, { label: 'b', value: 2 }] },
        { id: 'set', type: 'group', x: 10, y: 140, width: 100, height: 30, opacity: 0.8, scale: 0.9, children: [
            { id: 'a', type: 'rect', width: 30, height: 30, fill: '#ffbd61' },
            { id: 'b', type: 'rect', x: 40, width: 30, height: 30, fill: '#74dfc2', rotation: 30 }] },
    ],
};

test('a poster drawn by librsvg matches the renderer\'s own picture', async () => {
    const picture = testPictureUrl('64x48');
    const request = { templateId: 'custom-scene', params: { scene }, width: 320, height: 180, fps: 10, duration: 2,
        imageUrl: null, imageSources: { p: { url: picture, width: 64, height: 48 } } };
    const poster = await runRenderer({ ...request, mode: 'poster' });
    assert.equal(poster.status, 0, poster.stderr);
    const frames = await runRenderer({ ...request, mode: 'frames' });
    assert.equal(frames.status, 0, frames.stderr);

    const folder = temporaryFolder();
    writeFileSync(join(folder, 'poster.svg'), JSON.parse(poster.stdout).svg);
    writeFileSync(join(folder, 'fonts.conf'), `<?xml version="1.0"?><fontconfig><dir>${FONTS}</dir>` +
        `<cachedir>${folder}/cache</cachedir></fontconfig>`);
    const drawn = spawnSync('rsvg-convert', ['-o', join(folder, 'poster.png'), join(folder, 'poster.svg')],
        { env: { ...process.env, FONTCONFIG_FILE: join(folder, 'fonts.conf') }, encoding: 'utf8' });
    assert.equal(drawn.status, 0, drawn.stderr);

    // The poster shows the frame at the renderer's poster moment, which for a still scene is any frame.
    const theirs = readPicture(join(folder, 'poster.png'));
    const ours = readPicture(join(frames.outputDir, 'frame-000005.png'));
    assert.deepEqual([theirs.width, theirs.height], [ours.width, ours.height]);
    let difference = 0;
    let worst = 0;
    for (let y = 0; y < ours.height; y += 1)
        for (let x = 0; x < ours.width; x += 1) {
            const a = theirs.pixel(x, y);
            const b = ours.pixel(x, y);
            const d = a.reduce((sum, value, i) => sum + Math.abs(value - b[i]), 0) / 4;
            difference += d;
            worst = Math.max(worst, d);
        }
    const mean = difference / (ours.width * ours.height);
    assert.ok(mean < 2, `mean difference ${mean} (worst pixel ${worst})`);
});
