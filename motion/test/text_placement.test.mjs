// Where text lands: wrapped lines never start with closing punctuation, and a
// template's source line over video sits on its panel or clear of it, never
// cut by the panel's edge, at the sizes videos are made in.

import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { rendererScript } from './support.mjs';

const dist = dirname(rendererScript());
const load = (path) => import(join(dist, 'src', path));
const { settleRequest, posterSeconds } = await load('render_request.mjs');
const { drawFrame } = await load('draw/frame_document.mjs');
const { measureWidth, wrapLines } = await load('draw/text_lines.mjs');
const { DESIGNED_TEMPLATES } = await load('templates/catalog_drawings.mjs');
const { templateCatalog } = await load('catalog.mjs');

const SIZES = [[1920, 1080], [1024, 576], [640, 360]];
const CLOSING = /^[)\]},.;:!?’”…、。〉》」』】〕〗〙〟・！％）），．：；？］｝]/u;

function held(templateId, params, [width, height]) {
    const entry = templateCatalog().find((e) => e.id === templateId);
    const request = settleRequest({ mode: 'frames', templateId, params, width, height, fps: 30, duration: entry.duration,
        imageUrl: null, imageSources: {} });
    return drawFrame(request, posterSeconds(request)).svg;
}

const attributes = (text) => Object.fromEntries([...text.matchAll(/([\w-]+)="([^"]*)"/g)].map((m) => [m[1], m[2]]));

// Every drawn text line with the box the frame laid it in (line height 1.22).
function textLines(svg) {
    return [...svg.matchAll(/<text ([^>]*)>([^<]*)<\/text>/g)].map(([, attrs, content]) => {
        const a = attributes(attrs);
        const size = Number(a['font-size']);
        return { content, x: Number(a.x), top: Number(a.y) - 0.96 * size, bottom: Number(a.y) + 0.26 * size };
    });
}

// The filled rectangles, drop shadows left out.
function panels(svg) {
    return [...svg.matchAll(/<rect ([^>]*)\/>/g)].map(([, attrs]) => attributes(attrs)).filter((a) => a.fill !== '#000000')
        .map((a) => ({ x: Number(a.x), y: Number(a.y), width: Number(a.width), height: Number(a.height) }));
}

const crossedBy = (line, panel) => panel.x < line.x && panel.x + panel.width > line.x &&
    [panel.y, panel.y + panel.height].some((edge) => edge > line.top + 0.5 && edge < line.bottom - 0.5);

describe('wrapping', () => {
    const size = 40;
    const cases = [
        // The closing quote does not fit after the full stop: both take the last character along.
        { text: '“好的设计让人感觉不到设计。”', width: measureWidth('“好的设计让人感觉不到设计。', size), lines: ['“好的设计让人感觉不到设', '计。”'] },
        { text: '一二三，四五六', width: measureWidth('一二三', size), lines: ['一二', '三，四', '五六'] },
        { text: '一二三四五六', width: measureWidth('一二三', size), lines: ['一二三', '四五六'] },
        // A line keeps its first piece: one character wide, punctuation has to start lines.
        { text: '字。”', width: measureWidth('字', size), lines: ['字', '。', '”'] },
        { text: 'Set in lines, not words.', width: measureWidth('Set in lines,', size), lines: ['Set in lines,', 'not words.'] },
        { text: '看（图一）', width: measureWidth('看（图一', size), lines: ['看（图', '一）'] },
    ];
    for (const { text, width, lines } of cases)
        test(`${text} in ${Math.round(width)}`, () => assert.deepEqual(wrapLines(text, size, width), lines));

    test('no drawn line of a template starts with closing punctuation', () => {
        const texts = [{}, { text: '“好的设计让人感觉不到设计。”他说，“真正的好设计，是让人一眼读懂。”' }];
        for (const templateId of DESIGNED_TEMPLATES)
            for (const size of SIZES)
                for (const params of texts)
                    for (const line of textLines(held(templateId, params, size)))
                        assert.doesNotMatch(line.content, CLOSING, `${templateId} at ${size.join('×')}`);
    });

    test('signature-source keeps its closing quote with the words before it', () => {
        for (const size of SIZES) {
            const lines = textLines(held('signature-source', {}, size)).map((line) => line.content);
            assert.ok(lines.some((line) => line.endsWith('。”') && line.length > 2), `${size.join('×')}: ${lines.join(' | ')}`);
        }
    });
});

describe('source lines over video', () => {
    const withSource = templateCatalog().filter((entry) => entry.defaults.source).map((entry) => entry.id);

    test('no panel edge runs through a source line', () => {
        for (const templateId of withSource) {
            const { source } = templateCatalog().find((e) => e.id === templateId).defaults;
            for (const size of SIZES) {
                const svg = held(templateId, { mode: 'overlay' }, size);
                const lines = textLines(svg).filter((line) => line.content.includes(source));
                assert.ok(lines.length > 0, `${templateId} draws its source`);
                for (const line of lines)
                    for (const panel of panels(svg))
                        assert.ok(!crossedBy(line, panel), `${templateId} at ${size.join('×')}: ${JSON.stringify({ line, panel })}`);
            }
        }
    });

    test('motion-metrics stands its source line on the card', () => {
        for (const size of SIZES) {
            const svg = held('motion-metrics', {}, size);
            const [line] = textLines(svg).filter((each) => each.content === '示例数据 · 请替换为真实指标');
            const card = panels(svg).reduce((a, b) => (a.width * a.height >= b.width * b.height ? a : b));
            assert.ok(line.top >= card.y && line.bottom <= card.y + card.height && line.x >= card.x,
                `${size.join('×')}: ${JSON.stringify({ line, card })}`);
        }
    });
});
