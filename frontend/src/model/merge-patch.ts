// The patch rule of motion-graphics parameters: objects merge member by
// member, null removes a member, anything else (arrays too) replaces.
import { failed, passed, type Checked } from "./motion-check";

// Keys that could reach an object's prototype fail the whole merge.
const reservedKeys = new Set(["__proto__", "constructor", "prototype"]);

export const isPlainObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

class ReservedKey extends Error {}

function merged(base: unknown, patch: unknown): unknown {
    if (!isPlainObject(patch)) return structuredClone(patch);
    const result: Record<string, unknown> = isPlainObject(base) ? structuredClone(base) : {};
    for (const key of Object.keys(patch)) {
        if (reservedKeys.has(key)) throw new ReservedKey();
        const value = patch[key];
        if (value === null) delete result[key];
        // defineProperty: a plain assignment of "__proto__" would change the prototype.
        else Object.defineProperty(result, key, { value: merged(result[key], value), enumerable: true, writable: true, configurable: true });
    }
    return result;
}

/** `patch` merged into a copy of `base`; "__proto__", "constructor" and "prototype" at any depth fail. */
export function mergePatch(base: unknown, patch: unknown): Checked<unknown> {
    try {
        return passed(merged(base, patch));
    } catch (error) {
        if (error instanceof ReservedKey) return failed("无效参数字段");
        throw error;
    }
}
