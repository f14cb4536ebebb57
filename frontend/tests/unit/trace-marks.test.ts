import { afterEach, describe, expect, it } from "vitest";
import { traced, tracedAsync } from "../../src/trace/trace-marks";

const spans = (name: string) => performance.getEntriesByName(name, "measure");

describe("trace spans", () => {
    afterEach(() => performance.clearMeasures());

    it("measures spans of one name that overlap, each with its own answer", async () => {
        let finishFirst: (value: string) => void = () => undefined;
        const first = tracedAsync("bridge:refresh", () => new Promise<string>((resolve) => (finishFirst = resolve)));
        const second = tracedAsync("bridge:refresh", () => Promise.resolve("second"));
        await expect(second).resolves.toBe("second");
        finishFirst("first");
        await expect(first).resolves.toBe("first");
        expect(spans("bridge:refresh")).toHaveLength(2);
    });

    it("passes on what the work threw, measured all the same", async () => {
        expect(() =>
            traced("adopt", () => {
                throw new Error("bad answer");
            }),
        ).toThrow("bad answer");
        await expect(tracedAsync("commit", () => Promise.reject(new Error("refused")))).rejects.toThrow("refused");
        expect([spans("adopt").length, spans("commit").length]).toEqual([1, 1]);
    });
});
