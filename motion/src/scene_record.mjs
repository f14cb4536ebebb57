// The custom-scene record (AnimationScene) and its elements, gradients,
// keyframes and clips, with their defaults and ranges.

import { RecordError } from './merge_patch.mjs';
import { boolean, colour, identifier, list, number, oneOf, optional, patterned, record, tagged, text, COLOUR } from './record_fields.mjs';

const LARGE = 1e12;
const coordinate = (def) => number({ min: -32768, max: 32768, def });
const sceneTime = (def) => number({ min: 0, max: 60, def });
const size = (min, def) => number({ min, max: 32768, def });
const background = (def) => patterned(COLOUR, '颜色或 transparent', { def, also: ['transparent'] });

// The members of an element that keyframes animate, with their ranges.
export const ANIMATED = {
    x: coordinate(),
    y: coordinate(),
    width: size(0),
    height: size(0),
    rotation: number({ min: -36000, max: 36000 }),
    scale: number({ min: 0, max: 20 }),
    scaleX: number({ min: 0, max: 20 }),
    scaleY: number({ min: 0, max: 20 }),
    opacity: number({ min: 0, max: 1 }),
    reveal: number({ min: 0, max: 1 }),
    value: number({ min: -LARGE, max: LARGE }),
};

const keyframeRecord = record({
    time: sceneTime(),
    easing: oneOf(['linear', 'ease-in', 'ease-out', 'ease-in-out', 'spring'], { def: 'ease-out' }),
    values: record(Object.fromEntries(Object.entries(ANIMATED).map(([key, spec]) => [key, optional(spec)])), {
        required: true,
        check(values) {
            if (Object.keys(values).length === 0) throw new RecordError('关键帧需要至少一个变化属性');
        },
    }),
});

const clipRecord = record({
    type: oneOf(['rect', 'ellipse'], { def: 'rect' }),
    x: coordinate(0),
    y: coordinate(0),
    width: size(0.1),
    height: size(0.1),
    radius: number({ min: 0, max: 4096, def: 0 }),
}, { optional: true });

const common = (type) => ({
    id: identifier(),
    type: oneOf([type]),
    x: coordinate(0),
    y: coordinate(0),
    width: size(0, 400),
    height: size(0, 200),
    rotation: number({ min: -36000, max: 36000, def: 0 }),
    scale: number({ min: 0, max: 20, def: 1 }),
    scaleX: number({ min: 0, max: 20, def: 1 }),
    scaleY: number({ min: 0, max: 20, def: 1 }),
    anchorX: number({ min: 0, max: 1, def: 0.5 }),
    anchorY: number({ min: 0, max: 1, def: 0.5 }),
    opacity: number({ min: 0, max: 1, def: 1 }),
    reveal: number({ min: 0, max: 1, def: 1 }),
    start: sceneTime(0),
    end: number({ min: 0.001, max: 60, def: 60 }),
    keyframes: list(keyframeRecord, { max: 120 }),
    clip: clipRecord,
});

const paint = (def) => patterned(/^(#[0-9A-Fa-f]{6}|gradient:[A-Za-z0-9_-]{1,80})$/,
    '颜色、none、transparent 或 gradient: 加渐变 ID', { def, also: ['none', 'transparent'] });
const paintStyle = {
    fill: paint('#d4f54a'),
    stroke: paint('none'),
    strokeWidth: number({ min: 0, max: 200, def: 0 }),
};
const textStyle = {
    fontSize: number({ min: 8, max: 1000, def: 64 }),
    fontWeight: number({ min: 100, max: 900, integer: true, def: 700 }),
    color: colour({ def: '#f5f4ee' }),
    align: oneOf(['left', 'center', 'right'], { def: 'left' }),
    lineHeight: number({ min: 0.8, max: 3, def: 1.2 }),
};

const PATH_DATA = /^[MLHVCSQTAZmlhvcsqtaz0-9eE+.,\s-]+$/;
const CROP_TOLERANCE = 1.00001;

const chartPoint = record({
    label: text({ min: 1, max: 100 }),
    value: number({ min: -LARGE, max: LARGE }),
    color: optional(colour()),
});

const kinds = {
    text: () => record({ ...common('text'), ...textStyle, text: text({ min: 1, max: 4000 }) }),
    number: () => record({
        ...common('number'), ...textStyle,
        value: number({ min: -LARGE, max: LARGE, def: 0 }),
        decimals: number({ min: 0, max: 3, integer: true, def: 0 }),
        prefix: text({ max: 30, def: '' }),
        suffix: text({ max: 30, def: '' }),
    }),
    rect: () => record({ ...common('rect'), ...paintStyle, radius: number({ min: 0, max: 4096, def: 0 }) }),
    ellipse: () => record({ ...common('ellipse'), ...paintStyle }),
    line: () => record(lineMembers('line')),
    arrow: () => record(lineMembers('arrow')),
    path: () => record({
        ...common('path'), ...paintStyle,
        d: patterned(PATH_DATA, 'SVG 路径数据（M L H V C S Q T A Z、数字与分隔符）', {}),
        viewBox: record({ x: coordinate(0), y: coordinate(0), width: size(0.1), height: size(0.1) }, { optional: true }),
    }, { check: (element, path) => { if ([...element.d].length > 20000) throw new RecordError(`参数字段 ${path}.d 过长`); } }),
    image: () => record({
        ...common('image'),
        assetId: text({ min: 1, max: 80 }),
        fit: oneOf(['contain', 'cover'], { def: 'contain' }),
        crop: record({
            x: number({ min: 0, max: 1 }),
            y: number({ min: 0, max: 1 }),
            width: number({ min: 0.001, max: 1 }),
            height: number({ min: 0.001, max: 1 }),
        }, {
            optional: true,
            check(crop) {
                if (crop.x + crop.width > CROP_TOLERANCE || crop.y + crop.height > CROP_TOLERANCE)
                    throw new RecordError('裁切区域超出图片边界');
            },
        }),
    }),
    chart: () => record({
        ...common('chart'),
        chartType: oneOf(['bar', 'line', 'donut']),
        data: list(chartPoint, { min: 1, max: 128 }),
        color: colour({ def: '#d4f54a' }),
        textColor: colour({ def: '#e7ebe9' }),
        gridColor: colour({ def: '#364149' }),
        fontSize: number({ min: 8, max: 160, def: 24 }),
        strokeWidth: number({ min: 1, max: 40, def: 5 }),
        minValue: optional(number({ min: -LARGE, max: LARGE })),
        maxValue: optional(number({ min: -LARGE, max: LARGE })),
        decimals: number({ min: 0, max: 3, integer: true, def: 0 }),
        suffix: text({ max: 20, def: '' }),
        showValues: boolean({ def: true }),
        sequential: boolean({ def: false }),
        innerRadius: number({ min: 0, max: 0.9, def: 0.64 }),
    }),
    group: () => record({ ...common('group'), children: list(element, { max: 128 }) }),
};

function lineMembers(type) {
    return {
        ...common(type),
        stroke: colour({ def: '#d4f54a' }),
        strokeWidth: number({ min: 0.1, max: 200, def: 4 }),
        arrowSize: number({ min: 1, max: 300, def: 20 }),
    };
}

// Kind records are built on first use: a group's children are elements again.
const kindCache = new Map();
const cachedKinds = Object.fromEntries(Object.keys(kinds).map((type) => [type, () => {
    if (!kindCache.has(type)) kindCache.set(type, kinds[type]());
    return kindCache.get(type);
}]));

export const element = tagged('type', cachedKinds);

const gradientRecord = record({
    id: identifier(),
    type: oneOf(['linear', 'radial'], { def: 'linear' }),
    x1: number({ min: 0, max: 1, def: 0 }),
    y1: number({ min: 0, max: 1, def: 0 }),
    x2: number({ min: 0, max: 1, def: 1 }),
    y2: number({ min: 0, max: 1, def: 1 }),
    stops: list(record({
        offset: number({ min: 0, max: 1 }),
        color: colour(),
        opacity: number({ min: 0, max: 1, def: 1 }),
    }), { min: 2, max: 16 }),
});

export const gradients = list(gradientRecord, { max: 16 });
export const sceneName = text({ min: 1, max: 120, trim: true });
export const sceneSize = (def) => number({ min: 16, max: 4096, integer: true, def });
export const sceneBackground = background;

export const sceneRecord = record({
    version: oneOf([1], { def: 1 }),
    name: sceneName,
    width: sceneSize(1920),
    height: sceneSize(1080),
    background: background('transparent'),
    gradients,
    elements: list(element, { min: 1, max: 128 }),
});
