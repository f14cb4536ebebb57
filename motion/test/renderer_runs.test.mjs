// The renderer as the program runs it: one request file, files and lines out,
// exit status 0 only on success.

import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { readPicture, runRenderer, startRenderer, testPictureUrl } from './support.mjs';

const picture = testPictureUrl('64x48');
const scene = {
    name: '检查场景',
    width: 160,
    height: 90,
    background: '#000000',
    elements: [
        { id: 'box', type: 'rect', x: 0, y: 0, width: 40, height: 40, fill: '#ff0000' },
        { id: 'title', type: 'text', x: 10, y: 50, width: 140, height: 30, text: '你好 MG', fontSize: 20 },
        { id: 'pic', type: 'image', assetId: 'asset-1', x: 100, y: 0, width: 60, height: 45, fit: 'cover' },
        { id: 'late', type: 'rect', x: 50, y: 0, width: 40, height: 40, fill: '#0000ff', start: 0.5 },
    ],
};
const request = (mode, extra = {}) => ({
    mode, templateId: 'custom-scene', params: { text: scene.name, scene }, width: 160, height: 90, fps: 10,
    duration: 1, imageUrl: null, imageSources: { 'asset-1': { url: picture, width: 64, height: 48 } }, ...extra,
});
const frames = (folder) => readdirSync(folder).filter((name) => /^frame-\d{6}\.png$/.test(name)).sort();

describe('frames, poster and still', () => {
    test('a save\'s frames run writes every frame, progress, the manifest and the thumbnail', async () => {
        const run = await runRenderer(request('frames'));
        assert.equal(run.status, 0, run.stderr);
        assert.deepEqual(frames(run.outputDir), Array.from({ length: 10 }, (_, i) => `frame-00000${i}.png`));
        const progress = run.stdout.trim().split('\n');
        assert.ok(progress.every((line) => /^out_time_us=\d+$/.test(line)), run.stdout);
        assert.equal(progress.at(-1), 'out_time_us=1000000');

        const manifest = JSON.parse(readFileSync(join(run.outputDir, 'manifest.json'), 'utf8'));
        assert.equal(manifest.frameCount, 10);
        assert.equal(manifest.fps, 10);
        assert.equal(manifest.params.mode, 'full');

        const first = readPicture(join(run.outputDir, 'frame-000000.png'));
        const last = readPicture(join(run.outputDir, 'frame-000009.png'));
        assert.deepEqual([first.width, first.height], [160, 90]);
        assert.deepEqual(first.pixel(20, 20), [255, 0, 0, 255]);
        assert.deepEqual(first.pixel(70, 20), [0, 0, 0, 255], 'the late element is not drawn before its start');
        assert.deepEqual(last.pixel(70, 20), [0, 0, 255, 255]);
        assert.notDeepEqual(first.pixel(130, 20), [0, 0, 0, 255], 'the picture is drawn');

        const thumbnail = readPicture(join(run.outputDir, 'thumbnail.png'));
        assert.deepEqual([thumbnail.width, thumbnail.height], [160, 90]);

        const poster = await runRenderer(request('poster'));
        assert.equal(poster.status, 0, poster.stderr);
        const answer = JSON.parse(poster.stdout);
        assert.deepEqual(Object.keys(answer), ['svg', 'params', 'fps', 'frameCount', 'renderVersion']);
        assert.deepEqual({ ...answer, svg: undefined }, { ...manifest, svg: undefined });
        assert.match(answer.svg, /^<svg [^>]*width="160" height="90"/);
        assert.doesNotMatch(answer.svg, /<style|style=/, 'no CSS');
    });

    test('owed frames leave the saved picture alone, and a large frame gets a small thumbnail', async () => {
        const owed = await runRenderer(request('frames'), { fileName: 'render-request.json' });
        assert.equal(owed.status, 0, owed.stderr);
        assert.equal(existsSync(join(owed.outputDir, 'thumbnail.png')), false);

        const large = await runRenderer(request('frames', { width: 960, height: 540, duration: 0.6, fps: 5 }));
        assert.equal(large.status, 0, large.stderr);
        const thumbnail = readPicture(join(large.outputDir, 'thumbnail.png'));
        assert.deepEqual([thumbnail.width, thumbnail.height], [480, 270]);
    });

    test('a still is width × height at its moment', async () => {
        const still = await runRenderer(request('still', { width: 320, height: 180, seconds: 0.2, duration: 7 }));
        assert.equal(still.status, 0, still.stderr);
        const drawn = readPicture(join(still.outputDir, 'thumbnail.png'));
        assert.deepEqual([drawn.width, drawn.height], [320, 180]);
        assert.deepEqual(drawn.pixel(40, 40), [255, 0, 0, 255]);
        assert.deepEqual(drawn.pixel(140, 40), [0, 0, 0, 255]);
    });

    test('a catalogue template over video leaves its ground transparent', async () => {
        const still = await runRenderer({ mode: 'still', templateId: 'lower-third', params: {}, width: 160, height: 90,
            fps: 30, duration: 5, seconds: 0, imageUrl: null, imageSources: {} });
        assert.equal(still.status, 0, still.stderr);
        assert.equal(readPicture(join(still.outputDir, 'thumbnail.png')).pixel(0, 0)[3], 0);
    });
});

describe('edit-scene', () => {
    test('prints the edited, completed scene', async () => {
        const run = await runRenderer({ mode: 'edit-scene', scene, duration: 7,
            edit: { operations: [{ op: 'remove', id: 'late' }, { op: 'update', id: 'box', patch: { fill: '#00ff00' } }] } });
        assert.equal(run.status, 0, run.stderr);
        const edited = JSON.parse(run.stdout);
        assert.deepEqual(edited.elements.map((element) => element.id), ['box', 'title', 'pic']);
        assert.equal(edited.elements[0].fill, '#00ff00');
    });
});

describe('failures', () => {
    const cases = [
        ['bad parameters', request('poster', { params: { scene: { ...scene, elements: [] } } }), '参数字段 scene.elements 需有 1–128 项'],
        ['an unknown template', request('poster', { templateId: 'nope' }), '未知动画模板'],
        ['an unknown mode', request('movie'), '渲染请求无效：mode 需为 frames、poster、still 或 edit-scene'],
        ['an empty edit', { mode: 'edit-scene', scene, edit: {} }, '需要场景修改或元素操作'],
    ];
    for (const [name, body, message] of cases) {
        test(`${name} exits non-zero with the message on standard error`, async () => {
            const run = await runRenderer(body);
            assert.notEqual(run.status, 0);
            assert.equal(run.stderr, `${message}\n`);
            assert.equal(run.stdout, '');
        });
    }

    test('SIGTERM during a frames run ends it within a second, non-zero', async () => {
        const started = startRenderer(request('frames', { duration: 60, fps: 30, width: 640, height: 360 }));
        await new Promise((resolve) => started.child.stdout.once('data', resolve));
        const sent = performance.now();
        started.child.kill('SIGTERM');
        const run = await started.finished;
        assert.ok(performance.now() - sent < 1000, `ended after ${performance.now() - sent} ms`);
        assert.ok(run.status !== 0 || run.signal === 'SIGTERM');
        assert.equal(existsSync(join(started.outputDir, 'manifest.json')), false);
    });
});
