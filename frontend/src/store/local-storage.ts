// The page's local storage: every read or write that fails is ignored.

export const assistantStorageKey = "vantrel.assistant";
export const layoutsStorageKey = "vantrel.layouts.v1";
export const timelineZoomStorageKey = "vantrel.timelineZoom";

export function readStored(key: string): string | null {
    try {
        return window.localStorage.getItem(key);
    } catch {
        return null;
    }
}

export function writeStored(key: string, value: string): void {
    try {
        window.localStorage.setItem(key, value);
    } catch {
        // Defaults apply next time.
    }
}

export function removeStored(key: string): void {
    try {
        window.localStorage.removeItem(key);
    } catch {
        // Nothing to remove then.
    }
}

export type PanelLayout = Record<string, number>;

/** The stored sizes of the panel groups, by layout key. */
export const layoutStore = {
    read(): Record<string, PanelLayout> {
        try {
            const parsed: unknown = JSON.parse(readStored(layoutsStorageKey) ?? "{}");
            return parsed && typeof parsed === "object" && !Array.isArray(parsed) ? (parsed as Record<string, PanelLayout>) : {};
        } catch {
            return {};
        }
    },
    write(key: string, layout: PanelLayout): void {
        writeStored(layoutsStorageKey, JSON.stringify({ ...layoutStore.read(), [key]: layout }));
    },
};

/** The JSON value stored under `key`, or undefined when absent or unreadable. */
export function readStoredJson<T>(key: string): T | undefined {
    try {
        const text = readStored(key);
        return text === null ? undefined : (JSON.parse(text) as T);
    } catch {
        return undefined;
    }
}

export function writeStoredJson<T>(key: string, value: T): void {
    writeStored(key, JSON.stringify(value));
}
