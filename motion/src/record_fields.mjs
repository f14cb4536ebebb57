// Closed records with defaults and ranges. A field spec completes one value:
// it returns the value with its defaults filled in, or throws a RecordError
// whose message names the field by its path (motion.stagger, items[0].label).

import { RecordError, isPlainObject } from './merge_patch.mjs';

const ABSENT = undefined;

function fail(path, text) {
    throw new RecordError(`参数字段 ${path || '（根）'} ${text}`);
}

function join(path, key) {
    return path ? `${path}.${key}` : key;
}

// Every field spec is { complete(value, path) → completed value or ABSENT, required, fallback }.
function field(complete, { def, required = false } = {}) {
    return {
        required,
        complete(value, path) {
            if (value === undefined || value === null) {
                if (required) fail(path, '缺失');
                return def === undefined ? ABSENT : structuredClone(def);
            }
            return complete(value, path);
        },
    };
}

export function text({ min = 0, max, trim = false, def, required } = {}) {
    return field((value, path) => {
        if (typeof value !== 'string') fail(path, '需为文本');
        const result = trim ? value.trim() : value;
        const length = [...result].length;
        if (length < min || length > max) fail(path, `长度需为 ${min}–${max} 个字符`);
        return result;
    }, { def, required: required ?? def === undefined });
}

export function number({ min, max, integer = false, def, required } = {}) {
    return field((value, path) => {
        if (typeof value !== 'number' || !Number.isFinite(value)) fail(path, '需为数字');
        if (integer && !Number.isInteger(value)) fail(path, '需为整数');
        if (value < min || value > max) fail(path, `需在 ${min} 到 ${max} 之间`);
        return value;
    }, { def, required: required ?? def === undefined });
}

export function oneOf(choices, { def, required } = {}) {
    return field((value, path) => {
        if (!choices.includes(value)) fail(path, `需为 ${choices.join('、')} 之一`);
        return value;
    }, { def, required: required ?? def === undefined });
}

export function boolean({ def } = {}) {
    return field((value, path) => {
        if (typeof value !== 'boolean') fail(path, '需为布尔值');
        return value;
    }, { def, required: def === undefined });
}

// A text that must match `pattern`, e.g. a colour or an identifier.
export function patterned(pattern, description, { def, required, also = [] } = {}) {
    return field((value, path) => {
        if (typeof value !== 'string' || (!pattern.test(value) && !also.includes(value))) fail(path, `需为${description}`);
        return value;
    }, { def, required: required ?? def === undefined });
}

export const COLOUR = /^#[0-9A-Fa-f]{6}$/;
export const IDENTIFIER = /^[A-Za-z0-9_-]{1,80}$/;
export const colour = (options = {}) => patterned(COLOUR, '颜色（# 加六位十六进制数字）', options);
export const identifier = (options = {}) => patterned(IDENTIFIER, '标识（1–80 位字母、数字、_ 或 -）', options);

export function list(item, { min = 0, max, def = min === 0 ? [] : undefined } = {}) {
    return field((value, path) => {
        if (!Array.isArray(value)) fail(path, '需为列表');
        if (value.length < min || value.length > max) fail(path, `需有 ${min}–${max} 项`);
        return value.map((entry, index) => item.complete(entry, `${path}[${index}]`));
    }, { def, required: def === undefined });
}

// A closed record: members in the order of `members`, unknown members refused.
// `check(result, path)` adds rules that span members. `optional` records stay
// absent when missing, `required` ones fail; others are built from their
// members' defaults.
export function record(members, { optional = false, required = false, check } = {}) {
    const completeObject = (value, path) => {
        if (!isPlainObject(value)) fail(path, '需为对象');
        for (const key of Object.keys(value))
            if (!Object.hasOwn(members, key)) fail(join(path, key), '不受支持');
        const result = {};
        for (const [key, spec] of Object.entries(members)) {
            const completed = spec.complete(value[key], join(path, key));
            if (completed !== ABSENT) result[key] = completed;
        }
        check?.(result, path);
        return result;
    };
    return {
        required: false,
        members,
        complete(value, path) {
            if (value === undefined || value === null) {
                if (required) fail(path, '缺失');
                return optional ? ABSENT : completeObject({}, path);
            }
            return completeObject(value, path);
        },
    };
}

// The same field left out when missing, in place of its default or a failure.
export function optional(spec) {
    return { required: false, complete: (value, path) => (value == null ? ABSENT : spec.complete(value, path)) };
}

// A record chosen by the text of its member `key` (the element kinds).
export function tagged(key, kinds) {
    return {
        required: true,
        complete(value, path) {
            if (!isPlainObject(value)) fail(path, '需为对象');
            const kind = kinds[value[key]];
            if (!kind) fail(join(path, key), `需为 ${Object.keys(kinds).join('、')} 之一`);
            return kind().complete(value, path);
        },
    };
}

export function completeRecord(spec, value, path = '') {
    return spec.complete(value, path);
}
