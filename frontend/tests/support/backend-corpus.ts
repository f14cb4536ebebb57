// The corpus of what the backend sends the page, as the C++ suites record it
// (one JSON line per answer or event, in files under the folder that
// VANTREL_PAGE_CORPUS names), and what the page makes of it: each record read
// with every schema the page applies to it, a failure naming the member.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { z } from "zod";
import { furtherReadings, toolAnswers } from "../../src/bridge/answer-readings";
import { backendEvents, type BackendEventName } from "../../src/bridge/events";
import { operations, type OperationName } from "../../src/bridge/operations";

export type CorpusRecord = { answer: string; tool?: unknown; value: unknown } | { event: string; payload: unknown };

/** The records of every ".jsonl" file in `folder`, in file-name order; none when the folder does not exist. */
export function readCorpus(folder: string): CorpusRecord[] {
    if (!existsSync(folder)) return [];
    const files = readdirSync(folder)
        .filter((name) => name.endsWith(".jsonl"))
        .sort();
    return files.flatMap((name) =>
        readFileSync(join(folder, name), "utf8")
            .split("\n")
            .filter((line) => line.trim() !== "")
            .map((line) => JSON.parse(line) as CorpusRecord),
    );
}

/** What a record is, for grouping and for the failure's name: "answer refresh", "answer tool get_transcript", "event agent-event". */
export function recordKind(record: CorpusRecord): string {
    if ("event" in record) return `event ${record.event}`;
    return record.answer === "tool" && typeof record.tool === "string" ? `answer tool ${record.tool}` : `answer ${record.answer}`;
}

const hasOwn = <T extends object>(table: T, key: string): key is Extract<keyof T, string> => Object.hasOwn(table, key);

/** The schemas the page reads the record with, each under the name a failure reports; none for an event the page does not listen to. */
export function readingsOf(record: CorpusRecord): [string, z.ZodType][] {
    if ("event" in record) return hasOwn(backendEvents, record.event) ? [["payload", backendEvents[record.event as BackendEventName]]] : [];
    if (!hasOwn(operations, record.answer)) return [];
    const operation = record.answer as OperationName;
    const readings: [string, z.ZodType][] = [["answer", operations[operation].result as z.ZodType]];
    for (const [name, schema] of Object.entries(furtherReadings[operation] ?? {})) readings.push([name, schema]);
    if (operation === "tool" && typeof record.tool === "string" && hasOwn(toolAnswers, record.tool)) readings.push(["tool answer", toolAnswers[record.tool]]);
    return readings;
}

/** Whether the page has an operation of the record's name (events the page does not listen to are no fault). */
export function isKnownToPage(record: CorpusRecord): boolean {
    return "event" in record || hasOwn(operations, record.answer);
}

const excerpt = (value: unknown) => {
    const text = JSON.stringify(value) ?? String(value);
    return text.length > 160 ? `${text.slice(0, 160)}…` : text;
};

/** The value at `path` inside `value`. */
function memberAt(value: unknown, path: readonly PropertyKey[]): unknown {
    let at = value;
    for (const key of path) at = typeof at === "object" && at !== null ? (at as Record<PropertyKey, unknown>)[key] : undefined;
    return at;
}

/** Each refusal of the record by the page's schemas: the reading, the member's path, zod's message and the member's value. */
export function refusals(record: CorpusRecord): string[] {
    const value = "event" in record ? record.payload : record.value;
    return readingsOf(record).flatMap(([name, schema]) => {
        const parsed = schema.safeParse(value);
        if (parsed.success) return [];
        return parsed.error.issues.map((issue) => {
            const path = issue.path.map(String).join(".") || "(the whole value)";
            return `${name}: member ${path}: ${issue.message} — the backend sent ${excerpt(memberAt(value, issue.path))}`;
        });
    });
}

/** The JSON shape of a value: "path:type" for every member down to `depth`, array elements under "[]". */
export function shapeOf(value: unknown, path = "", depth = 6): string[] {
    const type = value === null ? "null" : Array.isArray(value) ? "array" : typeof value;
    const here = [`${path}:${type}`];
    if (depth === 0) return here;
    if (Array.isArray(value)) return [...here, ...value.flatMap((element) => shapeOf(element, `${path}[]`, depth - 1))];
    if (type === "object") {
        return [...here, ...Object.entries(value as Record<string, unknown>).flatMap(([key, member]) => shapeOf(member, `${path}.${key}`, depth - 1))];
    }
    return here;
}

/**
 * A small sample of `records` that keeps their variety: per kind, at most
 * `perKind` records below `maxBytes` each, chosen one after another for the
 * most member shapes not yet covered.
 */
export function sampleCorpus(records: readonly CorpusRecord[], perKind = 4, maxBytes = 16_000): CorpusRecord[] {
    const byKind = new Map<string, CorpusRecord[]>();
    for (const record of records) {
        if (!isKnownToPage(record) || JSON.stringify(record).length > maxBytes) continue;
        const kind = recordKind(record);
        byKind.set(kind, [...(byKind.get(kind) ?? []), record]);
    }
    const sample: CorpusRecord[] = [];
    for (const kind of [...byKind.keys()].sort()) {
        const candidates = (byKind.get(kind) ?? []).map((record) => ({ record, shape: new Set(shapeOf("event" in record ? record.payload : record.value)) }));
        const covered = new Set<string>();
        for (let taken = 0; taken < perKind; taken += 1) {
            const gain = (shape: Set<string>) => [...shape].filter((entry) => !covered.has(entry)).length;
            const best = candidates.reduce<(typeof candidates)[number] | undefined>(
                (chosen, next) => (!chosen || gain(next.shape) > gain(chosen.shape) ? next : chosen),
                undefined,
            );
            if (!best || (taken > 0 && gain(best.shape) === 0)) break;
            sample.push(best.record);
            for (const entry of best.shape) covered.add(entry);
            candidates.splice(candidates.indexOf(best), 1);
        }
    }
    return sample;
}
