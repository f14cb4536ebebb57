// Every answer and event that the backend's own tests produced, read with
// the page's schemas: a schema stricter than what the backend sends fails the
// test of that operation or event, naming the member. The committed sample
// runs always; the C++ suites' fresh recording runs when VANTREL_PAGE_CORPUS
// names its folder (the CTest test does), and VANTREL_UPDATE_CORPUS_SAMPLE=1
// then writes a new sample from it.
import { writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { readCorpus, recordKind, refusals, sampleCorpus, type CorpusRecord } from "../support/backend-corpus";

const sampleFolder = join(dirname(fileURLToPath(import.meta.url)), "../fixtures/backend-corpus");
const recordedFolder = process.env.VANTREL_PAGE_CORPUS;

function byKind(records: readonly CorpusRecord[]): [string, CorpusRecord[]][] {
    const groups = new Map<string, CorpusRecord[]>();
    for (const record of records) groups.set(recordKind(record), [...(groups.get(recordKind(record)) ?? []), record]);
    return [...groups].sort(([left], [right]) => left.localeCompare(right));
}

function checkEveryKind(records: readonly CorpusRecord[]) {
    it.each(byKind(records))("the page reads every %s the backend sent", (_, group) => {
        const refused = [...new Set(group.flatMap(refusals))];
        expect(refused, `${refused.length} refusal(s) over ${group.length} record(s)`).toEqual([]);
    });
}

describe("the committed sample of the backend's answers and events", () => {
    const sample = readCorpus(sampleFolder);
    it("holds answers and events", () => {
        expect(sample.some((record) => "answer" in record)).toBe(true);
        expect(sample.some((record) => "event" in record)).toBe(true);
    });
    checkEveryKind(sample);
});

describe.runIf(recordedFolder)("the backend's answers and events recorded by this run's C++ suites", () => {
    const recorded = readCorpus(recordedFolder ?? "");
    it("were recorded", () => {
        expect(recorded.length, `no records in ${recordedFolder}: the C++ suites did not run with VANTREL_PAGE_CORPUS set`).toBeGreaterThan(0);
    });
    checkEveryKind(recorded);
    it.runIf(process.env.VANTREL_UPDATE_CORPUS_SAMPLE === "1")("give the committed sample", () => {
        const sample = sampleCorpus(recorded);
        writeFileSync(join(sampleFolder, "sample.jsonl"), sample.map((record) => JSON.stringify(record)).join("\n") + "\n");
        expect(sample.length).toBeGreaterThan(0);
    });
});
