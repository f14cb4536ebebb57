/** @vitest-environment jsdom */
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cardStorageKey, cardStoreFor, forgetCardStores, type CardDependencies, type StoredCard } from "../../src/features/generation/media-card-store";
import { inputText, type CloudAccount, type GenerationJob } from "../../src/model/generation";
import type { MediaGenerationForm } from "../../src/model/media-generation-form";

const form: MediaGenerationForm = { ui: "vantrel.media-generation.v1", projectId: "p1", mediaType: "image", prompt: "A kite" };
const key = cardStorageKey("p1", "r1", "c1");

function fakeTools(account: CloudAccount) {
    const submitted: Record<string, unknown>[] = [];
    let answer: () => Promise<GenerationJob> = async () => ({ id: "job-1", status: "pending" });
    const tools: CardDependencies["tools"] = {
        listModels: async () => ({ models: [{ id: "nano", name: "Nano", maxReferences: 2 }], enabled: true }),
        account: async () => account,
        quote: async () => ({ costCredits: 5, costUnits: 500, priceVersion: "v1" }),
        generate: (_mediaType, submission) => {
            submitted.push({ ...submission });
            return answer();
        },
        uploadReference: async (_project, assetId) => ({ id: `ref-${assetId}` }),
    };
    return { tools, submitted, answerWith: (next: () => Promise<GenerationJob>) => (answer = next) };
}

async function readyCard(account: CloudAccount = { connected: true, id: "u1", balance: 50 }) {
    const fake = fakeTools(account);
    const store = cardStoreFor(form, "r1", "c1", { tools: fake.tools, adoptProject: () => undefined });
    await store.load();
    await vi.advanceTimersByTimeAsync(250);
    return { store, ...fake };
}

describe("media-generation card store", () => {
    beforeEach(() => {
        vi.useFakeTimers();
        localStorage.clear();
        forgetCardStores();
    });
    afterEach(() => vi.useRealTimers());

    it("quotes 250 ms after the last change, and only for the input it was made for", async () => {
        const { store } = await readyCard();
        expect(store.state.get().quote?.input).toBe(inputText(store.state.get().input));
        store.change({ prompt: "A red kite" });
        expect(store.state.get().quote).toBeUndefined();
        await vi.advanceTimersByTimeAsync(249);
        expect(store.state.get().quote).toBeUndefined();
        await vi.advanceTimersByTimeAsync(1);
        expect(store.state.get().quote?.input).toContain("A red kite");
    });

    it("shows a failed quote until it is asked for again", async () => {
        const { store, tools } = await readyCard();
        const quote = tools.quote;
        tools.quote = async () => {
            throw new Error("报价失败");
        };
        store.change({ imageCount: 2 });
        await vi.advanceTimersByTimeAsync(250);
        expect(store.state.get()).toMatchObject({ quote: undefined, quoteError: "报价失败" });
        tools.quote = quote;
        store.retryQuote();
        expect(store.state.get().quoteError).toBe("");
        await vi.advanceTimersByTimeAsync(250);
        expect(store.state.get().quote?.value.costCredits).toBe(5);
    });

    it("sends one submission for two clicks in the same moment", async () => {
        const { store, submitted } = await readyCard();
        await Promise.all([store.submit(() => undefined), store.submit(() => undefined)]);
        expect(submitted).toHaveLength(1);
        expect(store.state.get().jobId).toBe("job-1");
    });

    it("adopts a job another window stored instead of submitting", async () => {
        const { store, submitted } = await readyCard();
        localStorage.setItem(key, JSON.stringify({ ...JSON.parse(localStorage.getItem(key)!), jobId: "job-elsewhere" }));
        await store.submit(() => undefined);
        expect(submitted).toEqual([]);
        expect(store.state.get().jobId).toBe("job-elsewhere");
    });

    it("refuses a pending submission whose input another window changed, until the input is the pending one again", async () => {
        const { store, submitted } = await readyCard();
        const stored = JSON.parse(localStorage.getItem(key)!) as StoredCard;
        const pendingInput = { ...stored.input, prompt: "A kite at dusk" };
        localStorage.setItem(key, JSON.stringify({ ...stored, pending: { key: "k-1", input: inputText(pendingInput) } }));
        await store.submit(() => undefined);
        expect(store.state.get().error).toBe("上次提交结果待核对，请保持参数并重试。");
        expect(submitted).toEqual([]);
        store.change({ prompt: "A kite at dusk" });
        await vi.advanceTimersByTimeAsync(250);
        await store.submit(() => undefined);
        expect(submitted.map((submission) => submission.requestKey)).toEqual(["k-1"]);
    });

    it("forgets the pending submission, the job and the references of another account", async () => {
        localStorage.setItem(
            key,
            JSON.stringify({
                input: { modelId: "nano", prompt: "A kite", referenceIds: ["ref-a"] },
                pending: { key: "k-old", input: "{}" },
                jobId: "job-old",
                scope: "u1",
            }),
        );
        const { store } = await readyCard({ connected: true, id: "u2", balance: 50 });
        expect(store.state.get()).toMatchObject({ jobId: undefined, pending: undefined, scope: "u2" });
        expect(store.state.get().input.referenceIds ?? []).toEqual([]);
    });

    it("adds a reference only with an account, else opens the account", async () => {
        const opened = vi.fn();
        window.addEventListener("vantrel-open-account", opened);
        const signedOut = await readyCard({ connected: false });
        await signedOut.store.addReference("img-1");
        expect(opened).toHaveBeenCalledTimes(1);
        forgetCardStores();
        const { store } = await readyCard();
        await store.addReference("img-1");
        await store.addReference("img-2");
        expect(store.state.get().input.referenceIds).toEqual(["ref-img-1", "ref-img-2"]);
        expect(opened).toHaveBeenCalledTimes(1);
        window.removeEventListener("vantrel-open-account", opened);
    });

    it("keeps the job of the same account after a reload", async () => {
        localStorage.setItem(key, JSON.stringify({ input: { modelId: "nano", prompt: "A kite" }, jobId: "job-kept", scope: "u1" }));
        const { store } = await readyCard();
        expect(store.state.get()).toMatchObject({ jobId: "job-kept", scope: "u1" });
    });
});
