import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { completeParameters } from '../src/parameter_record.mjs';

const rect = (id, extra = {}) => ({ id, type: 'rect', ...extra });
const group = (id, children, extra = {}) => ({ id, type: 'group', children, ...extra });
const image = (id, assetId) => ({ id, type: 'image', assetId });
const chart = (id, chartType, values, extra = {}) =>
    ({ id, type: 'chart', chartType, data: values.map((value, i) => ({ label: `p${i}`, value })), ...extra });

// A group nesting `levels` lists deep, the innermost list holding `inner`.
function nested(levels, inner = []) {
    let children = inner;
    for (let level = levels; level > 1; level -= 1) children = [group(`g${level}`, children)];
    return children;
}

function messages(elements, { gradients = [], duration } = {}) {
    try {
        completeParameters('custom-scene', { scene: { name: 's', gradients, elements } }, duration);
    } catch (error) {
        return error.message.split('；');
    }
    return [];
}

const stops = [{ offset: 0, color: '#000000' }, { offset: 1, color: '#ffffff' }];

describe('scene rules', () => {
    const cases = [
        ['a scene within every limit passes', [rect('a'), group('g', [rect('b')])], {}, []],
        ['131 elements fail although every list is within 128',
            [...Array.from({ length: 100 }, (_, i) => rect(`r${i}`)),
                group('g', Array.from({ length: 30 }, (_, i) => rect(`c${i}`)))], {},
            ['场景最多包含 128 个元素（含分组）']],
        ['three images on one asset count once', [image('i1', 'x'), image('i2', 'x'), group('g', [image('i3', 'x')])], {}, []],
        ['nine distinct images fail',
            Array.from({ length: 9 }, (_, i) => image(`i${i}`, `asset${i}`)), {}, ['场景最多引用八张不同图片']],
        ['a group on level 8 with an empty list fails', nested(9), {}, ['元素分组最多八层']],
        ['the same group on level 7 passes', nested(8), {}, []],
        ['duplicate ids and a level-9 group report both',
            [rect('same'), rect('same'), ...nested(9)], {}, ['元素分组最多八层', '元素 ID 重复：same']],
        ['end not after start', [rect('a', { start: 2, end: 2 })], {}, ['a 的结束时间须晚于开始时间']],
        ['keyframe times not increasing',
            [rect('a', { keyframes: [{ time: 1, values: { x: 1 } }, { time: 1, values: { y: 1 } }] })], {},
            ['a 的关键帧时间须严格递增']],
        ['a gradient that does not exist', [rect('a', { fill: 'gradient:none', stroke: 'gradient:g' })],
            { gradients: [{ id: 'g', stops }] }, ['a 引用了不存在的渐变']],
        ['duplicate gradient ids', [rect('a')], { gradients: [{ id: 'g', stops }, { id: 'g', stops }] }, ['渐变 ID 重复']],
        ['a line chart of one point', [chart('c', 'line', [3])], {}, ['折线至少需要两个数据点']],
        ['a donut of zeros', [chart('c', 'donut', [0, 0])], {}, ['环图需要非负数据且总和大于零']],
        ['a donut with a negative value', [chart('c', 'donut', [3, -1])], {}, ['环图需要非负数据且总和大于零']],
        ['a bar chart whose axis leaves a value out', [chart('c', 'bar', [5, 20], { maxValue: 10 })], {},
            ['c 的坐标范围需要包含全部数据，且最大值大于最小值']],
        ['a bar chart of zeros gets a unit axis', [chart('c', 'bar', [0, 0])], {}, []],
        ['an element starting at the duration', [rect('a', { start: 5 })], { duration: 5 },
            ['a 的开始时间或关键帧超出动画时长']],
        ['a keyframe after the duration', [rect('a', { keyframes: [{ time: 5.5, values: { x: 1 } }] })], { duration: 5 },
            ['a 的开始时间或关键帧超出动画时长']],
        ['a keyframe at the duration passes', [rect('a', { keyframes: [{ time: 5, values: { x: 1 } }] })], { duration: 5 }, []],
    ];
    for (const [name, elements, options, expected] of cases)
        test(name, () => assert.deepEqual(messages(elements, options), expected));
});

describe('member checks before the rules', () => {
    const cases = [
        ['a keyframe that changes nothing', [rect('a', { keyframes: [{ time: 1, values: {} }] })], '关键帧需要至少一个变化属性'],
        ['a keyframe value out of its member\'s range', [rect('a', { keyframes: [{ time: 1, values: { opacity: 2 } }] })],
            '参数字段 scene.elements[0].keyframes[0].values.opacity 需在 0 到 1 之间'],
        ['a crop past the picture', [{ ...image('i', 'x'), crop: { x: 0.5, y: 0, width: 0.6, height: 1 } }], '裁切区域超出图片边界'],
        ['a crop at the edge passes', [{ ...image('i', 'x'), crop: { x: 0.5, y: 0, width: 0.500001, height: 1 } }], null],
        ['path data with other letters', [{ id: 'p', type: 'path', d: 'M0 0 L10 10"/><script' }],
            '参数字段 scene.elements[0].d 需为SVG 路径数据（M L H V C S Q T A Z、数字与分隔符）'],
        ['an unknown element kind', [{ id: 'v', type: 'video' }],
            '参数字段 scene.elements[0].type 需为 text、number、rect、ellipse、line、arrow、path、image、chart、group 之一'],
        ['a member of another kind', [rect('a', { text: 'x' })], '参数字段 scene.elements[0].text 不受支持'],
        ['an empty element list', [], '参数字段 scene.elements 需有 1–128 项'],
    ];
    for (const [name, elements, expected] of cases)
        test(name, () => assert.deepEqual(messages(elements)[0] ?? null, expected));
});
