/** @vitest-environment jsdom */
// The image editor's store and a reply card's store share one form store:
// each case runs on both.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FormDependencies } from "../../src/features/generation/cloud-form-store";
import { createEditorStore, draftStorageKey, editorQuoteDelay } from "../../src/features/generation/image-editor-store";
import { cardQuoteDelay, cardStorageKey, cardStoreFor, forgetCardStores } from "../../src/features/generation/media-card-store";
import type { CloudAccount, GenerationInput, ModelCatalogue } from "../../src/model/generation";

const account: CloudAccount = { connected: true, id: "u1", url: "https://cloud.test", email: "a@test", balance: 50 };
const catalogue: ModelCatalogue = {
    models: [
        { id: "nano", name: "Nano", maxReferences: 2, qualities: ["low", "high"], defaultQuality: "high" },
        { id: "pro", name: "Pro", maxReferences: 1 },
    ],
    enabled: true,
};

function fakeTools() {
    const quoted: GenerationInput[] = [];
    const tools: FormDependencies["tools"] = {
        listModels: vi.fn(async () => catalogue),
        account: vi.fn(async () => account),
        quote: async (_mediaType, input) => {
            quoted.push(input);
            return { costCredits: 5, costUnits: 500, priceVersion: "v1" };
        },
        generate: async () => ({ id: "job-1", status: "pending" }),
        uploadReference: async (_project, assetId) => ({ id: `ref-${assetId}`, assetId }),
    };
    return { tools, quoted };
}

/** The two forms, as the same few operations and readings. */
const forms = [
    {
        name: "image editor",
        delay: editorQuoteDelay,
        storageKey: draftStorageKey("p1", undefined),
        make: (tools: FormDependencies["tools"]) => createEditorStore("p1", undefined, { tools, adoptProject: () => undefined }),
        referenceIds: (state: { references?: { id: string }[] }) => (state.references ?? []).map((reference) => reference.id),
        storedFor: (scope: string) => ({ modelId: "nano", prompt: "A kite", references: [{ id: "ref-old" }], scope }),
    },
    {
        name: "parameter card",
        delay: cardQuoteDelay,
        storageKey: cardStorageKey("p1", "r1", "c1"),
        make: (tools: FormDependencies["tools"]) =>
            cardStoreFor({ ui: "vantrel.media-generation.v1", projectId: "p1", mediaType: "image", prompt: "A kite" }, "r1", "c1", {
                tools,
                adoptProject: () => undefined,
            }),
        referenceIds: (state: { input: GenerationInput }) => state.input.referenceIds ?? [],
        storedFor: (scope: string) => ({ input: { modelId: "nano", prompt: "A kite", referenceIds: ["ref-old"] }, scope }),
    },
] as const;

describe.each(forms.map((form) => [form.name, form] as const))("the form store of the %s", (_, form) => {
    beforeEach(() => {
        vi.useFakeTimers();
        localStorage.clear();
        forgetCardStores();
    });
    afterEach(() => vi.useRealTimers());

    it("fits the input to the first model when it names none listed, and quotes once after the last change", async () => {
        const { tools, quoted } = fakeTools();
        const store = form.make(tools);
        store.change({ prompt: "A kite", modelId: "gone" });
        await store.load();
        expect(store.state.get().input.modelId).toBe("nano");
        store.change({ prompt: "A red kite" });
        await vi.advanceTimersByTimeAsync(form.delay - 1);
        store.change({ prompt: "A red kite at dusk" });
        await vi.advanceTimersByTimeAsync(form.delay);
        expect(quoted.map((input) => input.prompt)).toEqual(["A red kite at dusk"]);
        expect(store.state.get().quote?.value.costCredits).toBe(5);
    });

    it("drops the answer of an earlier load that comes after a later one", async () => {
        const { tools } = fakeTools();
        let answerFirst: (value: ModelCatalogue) => void = () => undefined;
        tools.listModels = vi
            .fn()
            .mockImplementationOnce(() => new Promise<ModelCatalogue>((resolve) => (answerFirst = resolve)))
            .mockImplementation(async () => ({ models: [{ id: "pro", name: "Pro" }], enabled: true }));
        const store = form.make(tools);
        const first = store.load();
        await store.load();
        answerFirst(catalogue);
        await first;
        expect(store.state.get().models.map((model) => model.id)).toEqual(["pro"]);
    });

    it("uploads references with an account and keeps them in its stored record", async () => {
        const { tools } = fakeTools();
        const store = form.make(tools);
        await store.load();
        await store.addReference("img-1");
        await store.addReference("img-2");
        expect(form.referenceIds(store.state.get())).toEqual(["ref-img-1", "ref-img-2"]);
        store.removeReference("ref-img-1");
        expect(form.referenceIds(store.state.get())).toEqual(["ref-img-2"]);
        expect(localStorage.getItem(form.storageKey)).toContain("ref-img-2");
        expect(store.state.get().uploading).toBe(false);
    });

    it.each([
        ["keeps", "the same account", true],
        ["forgets", "another account", false],
    ])("%s the stored references of %s", async (_, __, same) => {
        const { tools } = fakeTools();
        const scope = form.name === "image editor" ? "https://cloud.test:a@test" : "u1";
        localStorage.setItem(form.storageKey, JSON.stringify(form.storedFor(same ? scope : "someone-else")));
        const store = form.make(tools);
        await store.load();
        expect(form.referenceIds(store.state.get())).toEqual(same ? ["ref-old"] : []);
        expect(store.state.get().scope).toBe(scope);
    });
});
