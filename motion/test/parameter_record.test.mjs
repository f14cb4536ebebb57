import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { templateCatalog } from '../src/catalog.mjs';
import { completeParameters } from '../src/parameter_record.mjs';

const complete = (templateId, params) => completeParameters(templateId, params).params;
const failure = (templateId, params) => {
    try {
        completeParameters(templateId, params);
    } catch (error) {
        return error.message;
    }
    return null;
};
const scene = (extra = {}) => ({ name: '场景', elements: [{ id: 'a', type: 'rect' }], ...extra });

describe('completion over the template defaults', () => {
    test('empty params for title complete to the record defaults under the template\'s own', () => {
        const params = complete('title', {});
        const defaults = templateCatalog().find((entry) => entry.id === 'title').defaults;
        assert.equal(params.text, defaults.text);
        assert.equal(params.theme, 'tech');
        assert.equal(params.mode, 'full');
        assert.equal(params.placement, 'auto');
        assert.equal(params.fontScale, 1);
        assert.equal(params.radius, 16);
        assert.equal(params.motion.entrance, 'slide');
        assert.deepEqual(Object.keys(params), ['text', 'subtitle', 'accent', 'theme', 'mode', 'placement', 'fontScale',
            'radius', 'source', 'imageAssetId', 'secondImageAssetId', 'value', 'from', 'prefix', 'suffix', 'decimals',
            'items', 'motion', 'overlays']);
    });

    test('a motion patch changes only what it names; items replace; null falls back to the record default', () => {
        const base = complete('motion-metrics', {});
        const staggered = complete('motion-metrics', { motion: { stagger: 0.4 } });
        assert.deepEqual(staggered, { ...base, motion: { ...base.motion, stagger: 0.4 } });

        const items = [{ label: '一' }, { label: '二' }, { label: '三' }];
        assert.deepEqual(complete('motion-metrics', { items }).items,
            items.map((item) => ({ label: item.label, detail: '', value: 0, checked: true })));

        assert.equal(complete('stat-counter', {}).suffix, '%');
        assert.equal(complete('revenue-counter', {}).prefix, '¥');
        assert.equal(complete('revenue-counter', { prefix: null }).prefix, '');
    });

    test('the text is trimmed and stays stable when completed again', () => {
        const once = complete('title', { text: '  章节  ' });
        assert.equal(once.text, '章节');
        assert.deepEqual(complete('title', once), once);
        const custom = complete('custom-scene', { scene: scene({ background: '#000000' }) });
        assert.deepEqual(complete('custom-scene', custom), custom);
    });

    for (const [where, params] of [
        ['at the top', JSON.parse('{"__proto__": {"text": "x"}}')],
        ['deep down', JSON.parse('{"motion": {"constructor": 1}}')],
        ['inside the scene', { scene: JSON.parse('{"elements": [{"id": "a", "type": "rect"}], "x": {"prototype": 1}}') }],
    ]) {
        test(`a reserved key ${where} fails the merge`, () => {
            assert.equal(failure('custom-scene', params), '无效参数字段');
        });
    }
});

describe('custom scenes', () => {
    test('mode follows the background, whatever was stored', () => {
        assert.equal(complete('custom-scene', { mode: 'overlay', scene: scene({ background: '#000000' }) }).mode, 'full');
        assert.equal(complete('custom-scene', { mode: 'full', scene: scene() }).mode, 'overlay');
    });

    test('scene defaults fill every element', () => {
        const completed = complete('custom-scene', { scene: scene() }).scene;
        assert.deepEqual(completed.elements[0], {
            id: 'a', type: 'rect', x: 0, y: 0, width: 400, height: 200, rotation: 0, scale: 1, scaleX: 1, scaleY: 1,
            anchorX: 0.5, anchorY: 0.5, opacity: 1, reveal: 1, start: 0, end: 60, keyframes: [],
            fill: '#d4f54a', stroke: 'none', strokeWidth: 0, radius: 0,
        });
        assert.deepEqual([completed.version, completed.width, completed.height, completed.background],
            [1, 1920, 1080, 'transparent']);
    });

    test('a scene too large once completed is refused', () => {
        const text = '字'.repeat(4000);
        const elements = Array.from({ length: 24 }, (_, i) => ({ id: `t${i}`, type: 'text', text }));
        assert.equal(failure('custom-scene', { scene: { name: 'x', elements } }), '完整场景参数超过 256 KiB，请减少元素或关键帧');
    });
});

describe('failures in order', () => {
    const items = (n, value = 1) => Array.from({ length: n }, (_, i) => ({ label: `项${i}`, value }));
    const cases = [
        ['unknown template', 'Title', {}, '未知动画模板'],
        ['custom scene without a scene', 'custom-scene', {}, '自定义动画需要 scene 场景定义'],
        ['a scene on a catalogue template', 'title', { scene: scene() }, '场景定义只能用于自定义动画'],
        ['wipe with one picture', 'motion-wipe', { imageAssetId: 'a' }, '前后对比需要两张项目图片，或留空查看示意'],
        ['metrics with two items', 'motion-metrics', { items: items(2) }, '多指标数据卡需要三个指标'],
        ['no items', 'checklist', { items: [] }, '请至少填写一个内容项目'],
        ['above the item limit', 'chat-bubbles', { items: items(6) }, '此模板最多支持 5 个项目'],
        ['above the default limit', 'checklist', { items: items(9) }, '参数字段 items 需有 0–8 项'],
        ['one item where two are needed', 'flow-steps', { items: items(1) }, '此模板需要至少两个项目'],
        ['a chart of zeros', 'bar-chart', { items: items(3, 0) }, '图表需要至少一个非零数据'],
        ['a progress ring above 100', 'progress-ring', { value: 101 }, '进度环数值需为 0–100'],
        ['duplicate overlay ids', 'title', { overlays: [{ id: 'o', type: 'text', x: 1, y: 1 }, { id: 'o', type: 'badge', x: 2, y: 2 }] }, '图层 ID 重复'],
        ['an overlay ending at its start', 'title', { overlays: [{ id: 'o', type: 'line', x: 1, y: 1, start: 3, end: 3 }] }, '图层结束时间需大于开始时间'],
        ['an unknown member', 'title', { colour: '#ffffff' }, '参数字段 colour 不受支持'],
        ['a range deep down', 'title', { motion: { stagger: 2 } }, '参数字段 motion.stagger 需在 0 到 1 之间'],
        ['an empty text', 'title', { text: '   ' }, '参数字段 text 长度需为 1–120 个字符'],
        ['an item without a label', 'checklist', { items: [{ value: 1 }] }, '参数字段 items[0].label 缺失'],
        ['a bad colour', 'title', { accent: '#fff' }, '参数字段 accent 需为颜色（# 加六位十六进制数字）'],
    ];
    for (const [name, templateId, params, message] of cases)
        test(name, () => assert.equal(failure(templateId, params), message));
});
