// The rules of a completed scene that span elements. Every rule is applied,
// so one scene may break several; their messages are reported together.

import { RecordError } from './merge_patch.mjs';

const MAX_DEPTH = 8;
const MAX_ELEMENTS = 128;
const MAX_IMAGES = 8;

function chartMessages(element) {
    const values = element.data.map((point) => point.value);
    if (element.chartType === 'line' && values.length < 2) return ['折线至少需要两个数据点'];
    if (element.chartType === 'donut') {
        const sum = values.reduce((total, value) => total + value, 0);
        return values.some((value) => value < 0) || !(sum > 0) ? ['环图需要非负数据且总和大于零'] : [];
    }
    const { min, max } = chartRange(element);
    return values.every((value) => value >= min && value <= max) && max > min
        ? [] : [`${element.id} 的坐标范围需要包含全部数据，且最大值大于最小值`];
}

// The value axis of a bar or line chart.
export function chartRange(element) {
    const values = element.data.map((point) => point.value);
    const min = element.minValue ?? Math.min(0, ...values);
    let max = element.maxValue ?? Math.max(0, ...values);
    if (max === min && element.maxValue === undefined) max = min + 1;
    return { min, max };
}

export function sceneRuleMessages(scene, duration) {
    const rules = [[], [], [], [], [], [], []];
    const gradientIds = new Set();
    for (const gradient of scene.gradients) {
        if (gradientIds.has(gradient.id)) rules[0].push('渐变 ID 重复');
        gradientIds.add(gradient.id);
    }
    const elementIds = new Set();
    const imageIds = new Set();
    let count = 0;
    const walk = (elements, level) => {
        if (level > MAX_DEPTH) {
            rules[1].push('元素分组最多八层');
            return;
        }
        for (const element of elements) {
            count += 1;
            const id = element.id;
            if (elementIds.has(id)) rules[2].push(`元素 ID 重复：${id}`);
            elementIds.add(id);
            if (!(element.end > element.start)) rules[2].push(`${id} 的结束时间须晚于开始时间`);
            const times = element.keyframes.map((keyframe) => keyframe.time);
            if (times.some((time, index) => index > 0 && !(time > times[index - 1])))
                rules[2].push(`${id} 的关键帧时间须严格递增`);
            for (const paint of [element.fill, element.stroke])
                if (typeof paint === 'string' && paint.startsWith('gradient:') && !gradientIds.has(paint.slice(9)))
                    rules[2].push(`${id} 引用了不存在的渐变`);
            if (element.type === 'chart') rules[3].push(...chartMessages(element));
            if (element.type === 'image') imageIds.add(element.assetId);
            if (duration !== undefined && (element.start >= duration || times.some((time) => time > duration)))
                rules[6].push(`${id} 的开始时间或关键帧超出动画时长`);
            if (element.type === 'group') walk(element.children, level + 1);
        }
    };
    walk(scene.elements, 1);
    if (count > MAX_ELEMENTS) rules[4].push('场景最多包含 128 个元素（含分组）');
    if (imageIds.size > MAX_IMAGES) rules[5].push('场景最多引用八张不同图片');
    return [...new Set(rules.flat())];
}

export function checkSceneRules(scene, duration) {
    const messages = sceneRuleMessages(scene, duration);
    if (messages.length) throw new RecordError(messages.join('；'));
}
