// The state of one parameter card, kept per project, reply and tool call:
// the input, the pending submission and the job id in local storage (so a
// reload shows the same card and a lost answer is retried with the same
// request key), the catalogue, account and quote in memory.
import { dispatchPageEvent } from "../../bridge/events";
import { inputText, normaliseInput, type GenerationInput, type GenerationJob, type PendingSubmission } from "../../model/generation";
import type { MediaGenerationForm } from "../../model/media-generation-form";
import type { ExternalStore } from "../../store/external-store";
import { readStoredJson } from "../../store/local-storage";
import { cloudFormStart, createCloudForm, quoteFor, type CloudFormState, type FormDependencies } from "./cloud-form-store";

export const cardQuoteDelay = 250;

/** What local storage keeps of a card. */
export interface StoredCard {
    input: GenerationInput;
    pending?: PendingSubmission;
    jobId?: string;
    scope?: string;
}

export interface CardState extends StoredCard, CloudFormState {
    /** The job the submission answered. */
    job?: GenerationJob;
}

export type CardDependencies = FormDependencies;

export interface CardStore {
    readonly state: ExternalStore<CardState>;
    load(): Promise<void>;
    change(update: Partial<GenerationInput>): void;
    retryQuote(): void;
    /** Submits once per request key; `onSubmitted` hears of the job it made. */
    submit(onSubmitted: (job: GenerationJob) => void): Promise<void>;
    addReference(assetId: string): Promise<void>;
    removeReference(id: string): void;
}

export const cardStorageKey = (projectId: string, requestId: string, toolCallId: string) => `vantrel.generation.form.${projectId}.${requestId}.${toolCallId}`;

/** Whether `state` holds a quote made for its current input. */
export const currentQuote = (state: CardState) => quoteFor(state, state.input);

const stores = new Map<string, CardStore>();

/** The one store of the card of `form` in reply `requestId`, tool call `toolCallId`. */
export function cardStoreFor(form: MediaGenerationForm, requestId: string, toolCallId: string, dependencies: CardDependencies): CardStore {
    const key = cardStorageKey(form.projectId, requestId, toolCallId);
    let store = stores.get(key);
    if (!store) {
        store = createCardStore(key, form, requestId, toolCallId, dependencies);
        stores.set(key, store);
    }
    return store;
}

/** Forgets the cards held in memory (tests; a reload does the same). */
export function forgetCardStores(): void {
    stores.clear();
}

function createCardStore(key: string, form: MediaGenerationForm, requestId: string, toolCallId: string, deps: CardDependencies): CardStore {
    const stored = readStoredJson<StoredCard>(key);
    const card = createCloudForm<CardState>(
        {
            input: stored?.input ?? { modelId: "", prompt: form.prompt },
            pending: stored?.pending,
            jobId: stored?.jobId,
            scope: stored?.scope,
            ...cloudFormStart(),
        },
        {
            storageKey: key,
            stored: ({ input, pending, jobId, scope }): StoredCard => ({ input, pending, jobId, scope }),
            catalogue: form.mediaType,
            mediaType: form.mediaType,
            quoteDelay: cardQuoteDelay,
            scopeOf: (account) => (account.id === undefined || account.id === null ? "" : String(account.id)),
            forgetOtherAccount: (held) => ({ pending: undefined, jobId: undefined, job: undefined, input: { ...held.input, referenceIds: [] } }),
            fit: (input, model) => normaliseInput(input, model, form.mediaType),
            // A card with a job asks no more quotes.
            quotable: ({ input, models, jobId }) => (input.prompt.trim() && models.some((model) => model.id === input.modelId) && !jobId ? input : undefined),
        },
        deps,
    );
    const { state, set, save } = card;

    async function submit(onSubmitted: (job: GenerationJob) => void) {
        const held = state.get();
        const quote = currentQuote(held);
        if (held.submitting || held.jobId || !quote || !held.enabled) return;
        const balance = held.account.balance;
        if (!held.account.connected || (typeof balance === "number" && balance < quote.costCredits)) {
            dispatchPageEvent("vantrel-open-account");
            return;
        }
        // Another window may have submitted this card, or changed its input, meanwhile.
        const again = readStoredJson<StoredCard>(key);
        if (again?.jobId) {
            set({ jobId: again.jobId, pending: undefined });
            return;
        }
        const text = inputText(held.input);
        if (again?.pending && again.pending.input !== text) {
            set({ error: "上次提交结果待核对，请保持参数并重试。", pending: again.pending });
            return;
        }
        const pending = again?.pending ?? { key: crypto.randomUUID(), input: text };
        const scope = held.scope;
        set({ pending, submitting: true, error: "" });
        save();
        await card.submission(async () => {
            const job = await deps.tools.generate(form.mediaType, {
                projectId: form.projectId,
                input: held.input,
                requestKey: pending.key,
                priceVersion: quote.priceVersion,
                quotedCostUnits: quote.costUnits,
                source: { requestId, toolCallId },
            });
            if (state.get().scope === scope) {
                set({ jobId: job.id, job, pending: undefined });
                save();
                card.requote();
            }
            if (job.project) deps.adoptProject(job.project);
            onSubmitted(job);
        });
    }

    const referenceIds = () => state.get().input.referenceIds ?? [];

    return {
        state,
        load: card.load,
        change: card.change,
        retryQuote: card.requote,
        submit,
        addReference: (assetId) => card.addReference(form.projectId, assetId, (reference) => card.change({ referenceIds: [...referenceIds(), reference.id] })),
        removeReference: (id) => card.change({ referenceIds: referenceIds().filter((held) => held !== id) }),
    };
}
