// The state of one parameter card, kept per project, reply and tool call:
// the input, the pending submission and the job id in local storage (so a
// reload shows the same card and a lost answer is retried with the same
// request key), the catalogue, account and quote in memory.
import { dispatchPageEvent } from "../../bridge/events";
import type { GenerationTools } from "../../bridge/generation-tools";
import { stripInvokeError } from "../../failures/failure-text";
import {
    inputText,
    modelFor,
    normaliseInput,
    type CloudAccount,
    type GenerationInput,
    type GenerationJob,
    type GenerationModel,
    type PendingSubmission,
    type Quote,
} from "../../model/generation";
import type { MediaGenerationForm } from "../../model/media-generation-form";
import type { Project } from "../../model/project";
import { createExternalStore, type ExternalStore } from "../../store/external-store";
import { readStoredJson, writeStoredJson } from "../../store/local-storage";
import { accountReady, announceSubmission, cloudFormStart, fetchCloud, quoteScheduler, type CloudFormState } from "./cloud-form-store";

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

export interface CardDependencies {
    tools: Pick<GenerationTools, "listModels" | "account" | "quote" | "generate" | "uploadReference">;
    adoptProject: (project: Project) => void;
}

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
export const currentQuote = (state: CardState): Quote | undefined =>
    state.quote && state.quote.input === inputText(state.input) ? state.quote.value : undefined;

const accountScope = (account: CloudAccount) => (account.id === undefined || account.id === null ? "" : String(account.id));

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
    const state = createExternalStore<CardState>({
        input: stored?.input ?? { modelId: "", prompt: form.prompt },
        pending: stored?.pending,
        jobId: stored?.jobId,
        scope: stored?.scope,
        ...cloudFormStart(),
    });
    const set = (update: Partial<CardState>) => state.update((held) => ({ ...held, ...update }));
    const save = () => {
        const { input, pending, jobId, scope } = state.get();
        writeStoredJson<StoredCard>(key, { input, pending, jobId, scope });
    };
    let loads = 0;

    const normalised = (input: GenerationInput, models: readonly GenerationModel[]) => {
        const model = modelFor(models, input.modelId);
        return model ? normaliseInput({ ...input, modelId: model.id }, model, form.mediaType) : input;
    };

    // Any change of the input, the retry counter or the job drops the quote and asks again a moment later.
    const scheduleQuote = quoteScheduler(
        cardQuoteDelay,
        set,
        () => {
            const { input, models, jobId } = state.get();
            if (!input.prompt.trim() || !models.some((model) => model.id === input.modelId) || jobId) return undefined;
            return input;
        },
        (input) => deps.tools.quote(form.mediaType, input),
    );

    async function load() {
        loads += 1;
        const ticket = loads;
        const { catalogue, account } = await fetchCloud(deps.tools, form.mediaType);
        if (ticket !== loads) return;
        const held = state.get();
        const update: Partial<CardState> = { account, loaded: true, loadError: catalogue.error };
        if (account.connected) {
            const scope = accountScope(account);
            if (held.scope !== undefined && held.scope !== scope) {
                Object.assign(update, { pending: undefined, jobId: undefined, job: undefined, input: { ...held.input, referenceIds: [] } });
            }
            update.scope = scope;
        }
        if (catalogue.value) {
            update.models = catalogue.value.models;
            update.enabled = catalogue.value.enabled;
            update.input = normalised(update.input ?? held.input, catalogue.value.models);
        }
        set(update);
        save();
        scheduleQuote();
    }

    function change(update: Partial<GenerationInput>) {
        const held = state.get();
        if (held.submitting) return;
        set({ input: normalised({ ...held.input, ...update }, held.models), error: "" });
        save();
        scheduleQuote();
    }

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
        try {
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
                scheduleQuote();
            }
            if (job.project) deps.adoptProject(job.project);
            onSubmitted(job);
        } catch (error) {
            set({ error: stripInvokeError(error) });
        } finally {
            set({ submitting: false });
            announceSubmission();
        }
    }

    async function addReference(assetId: string) {
        if (!accountReady(state.get().account)) return;
        try {
            const reference = await deps.tools.uploadReference(form.projectId, assetId);
            change({ referenceIds: [...(state.get().input.referenceIds ?? []), reference.id] });
        } catch (error) {
            set({ error: stripInvokeError(error) });
        }
    }

    return {
        state,
        load,
        change,
        retryQuote: scheduleQuote,
        submit,
        addReference,
        removeReference: (id) => change({ referenceIds: (state.get().input.referenceIds ?? []).filter((held) => held !== id) }),
    };
}
