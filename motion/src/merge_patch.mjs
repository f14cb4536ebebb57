// The patch rule (RFC 7396 merge) shared by parameter completion and element
// updates. Keys that could reach an object's prototype fail the whole merge.

const RESERVED_KEYS = new Set(['__proto__', 'constructor', 'prototype']);

export class RecordError extends Error {}

export function isPlainObject(value) {
    return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function copy(value) {
    return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

export function mergePatch(target, patch) {
    if (!isPlainObject(patch)) return copy(patch);
    const result = isPlainObject(target) ? copy(target) : {};
    for (const key of Object.keys(patch)) {
        if (RESERVED_KEYS.has(key)) throw new RecordError('无效参数字段');
        const value = patch[key];
        if (value === null) delete result[key];
        else Object.defineProperty(result, key, {
            value: mergePatch(result[key], value), enumerable: true, writable: true, configurable: true,
        });
    }
    return result;
}
