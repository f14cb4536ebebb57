// Text set in the faces cut to a picture's characters draws as in the whole
// faces, whatever the pictures before it held, and a run leaves no cut face
// behind.

import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { Resvg } from '@resvg/resvg-js';
import { rendererScript, runRenderer, temporaryFolder } from './support.mjs';

const dist = dirname(rendererScript());
const load = (path) => import(join(dist, 'src', path));
const { settleRequest } = await load('render_request.mjs');
const { drawFrame } = await import(join(dist, 'drawing.mjs'));
const { TEXT_FAMILY, TEXT_FONTS } = await load('fonts.mjs');
const { templateCatalog } = await load('catalog.mjs');
const { rasterise } = await load('rasterise.mjs');
const { charactersOf, cutTextFaces, textFaceFiles } = await load('text_faces.mjs');

// This thread cuts its faces as a frame worker does.
cutTextFaces(temporaryFolder('motion-faces-'));

const wholeFaces = (svg) => new Resvg(svg, {
    font: { loadSystemFonts: false, fontFiles: TEXT_FONTS, defaultFontFamily: TEXT_FAMILY },
}).render().asPng();

function settled(templateId, params, extra = {}) {
    const duration = templateCatalog().find((entry) => entry.id === templateId)?.duration ?? 6;
    return settleRequest({ mode: 'frames', templateId, params, width: 192, height: 108, fps: 30, duration,
        imageUrl: null, imageSources: {}, ...extra });
}

// Text of both weights, escaped characters, and one character the faces lack.
function scene(text) {
    return {
        name: '字体检查',
        width: 320,
        height: 180,
        background: '#101820',
        elements: [
            { id: 'bold', type: 'text', x: 10, y: 10, width: 300, height: 60, text, fontSize: 36 },
            { id: 'light', type: 'text', x: 10, y: 80, width: 300, height: 40, text: `${text} <&> "'"`, fontSize: 24, fontWeight: 400 },
            { id: 'count', type: 'number', x: 10, y: 130, width: 300, height: 40, value: 1234.5, decimals: 1, prefix: '¥', suffix: '‰', fontSize: 28 },
        ],
    };
}

describe('cut text faces', () => {
    test('every template and scene draws its text as the whole faces draw it, one after another', () => {
        const pictures = [
            ...templateCatalog().map(({ id }) => [id, settled(id, {})]),
            // Characters no picture before held, so the faces are cut again.
            ...['标题 Motion 动画', '新字：鼹鼠饕餮 ✓ 𠀀'].map((text) => [text, settled('custom-scene', { text, scene: scene(text) },
                { width: 320, height: 180 })]),
        ];
        for (const [name, request] of pictures) {
            const picture = drawFrame(request, Math.min(2.5, request.duration / 2));
            assert.ok(picture.usesText, name);
            assert.ok(rasterise(picture).equals(wholeFaces(picture.svg)), `${name} differs from the whole faces`);
        }
    });

    test('the faces are cut again only for a character not yet held, and stay small', () => {
        const picture = (text) => drawFrame(settled('custom-scene', { text, scene: scene(text) }, { width: 320, height: 180 }), 1).svg;
        const first = textFaceFiles(picture('重复的字'));
        assert.equal(textFaceFiles(picture('字的重复 123')), first, 'held characters and ASCII keep the cut');
        const next = textFaceFiles(picture('又一个新字'));
        assert.notEqual(next, first);
        assert.ok(next.every((file) => !TEXT_FONTS.includes(file)));
        assert.ok(first.every((file) => !existsSync(file)), 'the old cut is gone');
    });

    const CHARACTERS = [
        ['plain ASCII and markup hold nothing beyond ASCII', '<text x="1">Abc 123 %</text>', []],
        ['each character once', '<text>你好你好</text>', ['你', '好']],
        ['hexadecimal and decimal references are read', '&#x4F60;&#22909;&#x27;', ['你', '好']],
        ['a reference past the last code point stays as it is', '&#x110000;字', ['字']],
        ['characters beyond the basic plane', '𠀀✓', ['𠀀', '✓']],
    ];
    for (const [name, svg, expected] of CHARACTERS)
        test(`characters of a picture: ${name}`, () => {
            assert.deepEqual([...charactersOf(svg)].map((codePoint) => String.fromCodePoint(codePoint)), expected);
        });

    test('a frames run with workers removes its cut faces when it ends', async () => {
        const tmp = temporaryFolder('motion-tmp-');
        const run = await runRenderer({
            mode: 'frames', templateId: 'custom-scene', params: { text: '工作线程', scene: scene('工作线程') },
            width: 320, height: 180, fps: 4, duration: 1, imageUrl: null, imageSources: {},
        }, { env: { TMPDIR: tmp, VANTREL_MOTION_WORKERS: '2' } });
        assert.equal(run.status, 0, run.stderr);
        assert.equal(readdirSync(run.outputDir).filter((name) => name.startsWith('frame-')).length, 4);
        assert.deepEqual(readdirSync(tmp), []);
    });
});
