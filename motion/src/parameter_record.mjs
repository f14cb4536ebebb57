// The parameter record of an animation (TemplateParameters) and its
// completion from a template's defaults, with the per-template rules.

import { RecordError, mergePatch } from './merge_patch.mjs';
import { boolean, colour, completeRecord, list, number, oneOf, optional, record, text } from './record_fields.mjs';
import { findTemplate } from './catalog.mjs';
import { sceneRecord } from './scene_record.mjs';
import { checkSceneRules } from './scene_rules.mjs';

const LARGE = 1e12;
const seconds = (min, max, def) => number({ min, max, def });

const itemRecord = record({
    label: text({ min: 1, max: 100 }),
    detail: text({ max: 200, def: '' }),
    value: number({ min: 0, max: LARGE, def: 0 }),
    checked: boolean({ def: true }),
});

const motionRecord = record({
    entrance: oneOf(['slide', 'reveal', 'scale', 'typewriter', 'none'], { def: 'slide' }),
    easing: oneOf(['smooth', 'snappy', 'cubic', 'linear'], { def: 'smooth' }),
    direction: oneOf(['up', 'down', 'left', 'right'], { def: 'up' }),
    enterDuration: seconds(0.1, 4, 0.65),
    exitDuration: seconds(0, 2, 0.35),
    delay: seconds(0, 5, 0.1),
    stagger: seconds(0, 1, 0.16),
    distance: number({ min: 0, max: 180, def: 36 }),
    counterDuration: seconds(0.2, 10, 1.8),
});

const overlayRecord = record({
    id: text({ min: 1, max: 80 }),
    type: oneOf(['text', 'badge', 'line', 'arrow', 'circle']),
    text: text({ max: 200, def: '' }),
    x: number({ min: 0, max: 100 }),
    y: number({ min: 0, max: 100 }),
    width: number({ min: 1, max: 100, def: 30 }),
    height: number({ min: 1, max: 100, def: 8 }),
    color: colour({ def: '#b8f26a' }),
    fontSize: number({ min: 10, max: 160, def: 32 }),
    start: seconds(0, 60, 0),
    end: seconds(0.1, 60, 60),
});

const parameterRecord = record({
    text: text({ min: 1, max: 120, trim: true }),
    subtitle: text({ max: 200, def: '' }),
    accent: colour({ def: '#b8f26a' }),
    theme: oneOf(['editorial', 'studio', 'tech'], { def: 'editorial' }),
    mode: oneOf(['overlay', 'full'], { def: 'overlay' }),
    placement: oneOf(['auto', 'left', 'center', 'right'], { def: 'auto' }),
    fontScale: number({ min: 0.6, max: 1.4, def: 1 }),
    radius: number({ min: 0, max: 40, def: 16 }),
    source: text({ max: 200, def: '' }),
    imageAssetId: text({ max: 80, def: '' }),
    secondImageAssetId: text({ max: 80, def: '' }),
    value: number({ min: -LARGE, max: LARGE, def: 75 }),
    from: number({ min: -LARGE, max: LARGE, def: 0 }),
    prefix: text({ max: 12, def: '' }),
    suffix: text({ max: 12, def: '%' }),
    decimals: number({ min: 0, max: 3, integer: true, def: 0 }),
    items: list(itemRecord, { max: 8 }),
    motion: motionRecord,
    overlays: list(overlayRecord, { max: 12 }),
    scene: optional(sceneRecord),
}, { check: checkOverlays });

function checkOverlays(params) {
    const ids = new Set();
    for (const overlay of params.overlays) {
        if (ids.has(overlay.id)) throw new RecordError('图层 ID 重复');
        ids.add(overlay.id);
        if (!(overlay.end > overlay.start)) throw new RecordError('图层结束时间需大于开始时间');
    }
}

const CUSTOM_SCENE_BYTES = 262144;

const ITEM_LIMITS = new Map([
    ...['motion-wipe', 'signature-contrast'].map((id) => [id, 2]),
    ...['motion-metrics', 'speaker-card'].map((id) => [id, 3]),
    ...['comparison-card', 'recap-cta', 'signature-cause', 'signature-roadmap', 'signature-takeaways']
        .map((id) => [id, 4]),
    ...['flow-steps', 'timeline-milestones', 'chat-bubbles'].map((id) => [id, 5]),
]);
const AT_LEAST_TWO_ITEMS = new Set(['line-chart', 'signature-chart', 'signature-contrast', 'signature-cause',
    'signature-roadmap', 'comparison-card', 'flow-steps', 'timeline-milestones']);
const CHARTS = new Set(['donut-chart', 'bar-chart', 'line-chart', 'signature-chart']);

function checkTemplateRules(template, params) {
    const id = template.id;
    if (id === 'motion-wipe' && (params.imageAssetId === '') !== (params.secondImageAssetId === ''))
        throw new RecordError('前后对比需要两张项目图片，或留空查看示意');
    if (id === 'motion-metrics' && params.items.length !== 3) throw new RecordError('多指标数据卡需要三个指标');
    if (template.fields.includes('items') && params.items.length === 0) throw new RecordError('请至少填写一个内容项目');
    const limit = ITEM_LIMITS.get(id) ?? 8;
    if (params.items.length > limit) throw new RecordError(`此模板最多支持 ${limit} 个项目`);
    if (AT_LEAST_TWO_ITEMS.has(id) && params.items.length < 2) throw new RecordError('此模板需要至少两个项目');
    if (CHARTS.has(id) && !params.items.some((item) => item.value !== 0))
        throw new RecordError('图表需要至少一个非零数据');
    if (id === 'progress-ring' && [params.value, params.from].some((value) => value < 0 || value > 100))
        throw new RecordError('进度环数值需为 0–100');
}

// The stored parameters of an animation, completed: the template's defaults
// under `params`, every record default filled in, every rule checked.
// `duration` bounds a custom scene's timing.
export function completeParameters(templateId, params, duration) {
    const template = findTemplate(templateId);
    const merged = mergePatch(template.defaults ?? {}, params ?? {});
    const completed = completeRecord(parameterRecord, merged);
    if (completed.scene) checkSceneRules(completed.scene, duration);
    if (template.id === 'custom-scene') {
        if (!completed.scene) throw new RecordError('自定义动画需要 scene 场景定义');
        completed.mode = completed.scene.background === 'transparent' ? 'overlay' : 'full';
        if (Buffer.byteLength(JSON.stringify(completed), 'utf8') > CUSTOM_SCENE_BYTES)
            throw new RecordError('完整场景参数超过 256 KiB，请减少元素或关键帧');
        return { template, params: completed };
    }
    if (completed.scene) throw new RecordError('场景定义只能用于自定义动画');
    checkTemplateRules(template, completed);
    return { template, params: completed };
}
