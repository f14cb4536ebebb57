// The one shape of a generation form's store, which the image editor and a
// reply's parameter card both build on: the catalogue and the account read
// together (answers of an earlier load dropped, a form of another account
// told to forget), an input fitted to its model on every change, a quote
// asked a moment after the input settles (only the latest ask answers), the
// upload of a reference image, and the end every submission shares. What a
// form keeps, how it fits an input and what it submits are its own.
import { dispatchPageEvent } from "../../bridge/events";
import type { GenerationTools } from "../../bridge/generation-tools";
import { stripInvokeError } from "../../failures/failure-text";
import {
    inputText,
    modelFor,
    notConnected,
    type CloudAccount,
    type GenerationInput,
    type GenerationModel,
    type GenerationReference,
    type MediaType,
    type ModelCatalogue,
    type Quote,
} from "../../model/generation";
import type { Project } from "../../model/project";
import { createExternalStore, type ExternalStore } from "../../store/external-store";
import { writeStoredJson } from "../../store/local-storage";

/** The part of a generation form's state that comes from the cloud and the submission. */
export interface CloudFormState {
    input: GenerationInput;
    /** The account the stored form belongs to. */
    scope?: string;
    models: GenerationModel[];
    enabled: boolean;
    account: CloudAccount;
    loaded: boolean;
    loadError: string;
    quote?: { value: Quote; input: string };
    quoteError: string;
    submitting: boolean;
    uploading: boolean;
    error: string;
}

/** A form's cloud state before its first load. */
export const cloudFormStart = (): Omit<CloudFormState, "input" | "scope" | "quote"> => ({
    models: [],
    enabled: false,
    account: notConnected,
    loaded: false,
    loadError: "",
    quoteError: "",
    submitting: false,
    uploading: false,
    error: "",
});

export interface FormDependencies {
    tools: Pick<GenerationTools, "listModels" | "account" | "quote" | "generate" | "uploadReference">;
    adoptProject: (project: Project) => void;
}

/** What makes one kind of form: how it is kept, fitted and quoted. */
export interface CloudFormRules<S extends CloudFormState> {
    /** The form's record in local storage, written from its state after every change. */
    storageKey: string;
    stored: (state: S) => unknown;
    /** The catalogue the form chooses from: of one kind of media, or all. */
    catalogue?: MediaType;
    mediaType: MediaType;
    quoteDelay: number;
    scopeOf: (account: CloudAccount) => string;
    /** What a stored form of another account forgets. */
    forgetOtherAccount: (held: S) => Partial<S>;
    /** `input` fitted to `model`, the one it names. */
    fit: (input: GenerationInput, model: GenerationModel) => GenerationInput;
    /** The input as it is quoted and submitted, when there is one to quote. */
    quotable: (state: S) => GenerationInput | undefined;
}

export interface CloudForm<S extends CloudFormState> {
    readonly state: ExternalStore<S>;
    set(update: Partial<S>): void;
    save(): void;
    /** Takes `update`, clears the error, saves and asks for a quote again. */
    settle(update: Partial<S>): void;
    load(): Promise<void>;
    change(update: Partial<GenerationInput>): void;
    requote(): void;
    /** Uploads `assetId` as a reference and gives it to `take`; without an account asks for one. */
    addReference(projectId: string, assetId: string, take: (reference: GenerationReference) => void): Promise<void>;
    /** Runs a submission that has begun: its failure shown, and the page told it ended either way. */
    submission<T>(send: () => Promise<T>): Promise<T | undefined>;
}

/** The quote held for `input`, if it was made for that input. */
export const quoteFor = (state: Pick<CloudFormState, "quote">, input: GenerationInput): Quote | undefined =>
    state.quote && state.quote.input === inputText(input) ? state.quote.value : undefined;

/** The catalogue (or why it could not be read) and the account, asked at once. */
async function fetchCloud(tools: FormDependencies["tools"], mediaType: MediaType | undefined) {
    const [catalogue, account] = await Promise.all([
        (mediaType ? tools.listModels(mediaType) : tools.listModels()).then(
            (value): { value?: ModelCatalogue; error: string } => ({ value, error: "" }),
            (error: unknown) => ({ value: undefined, error: stripInvokeError(error) }),
        ),
        tools.account(),
    ]);
    return { catalogue, account };
}

/** `input` fitted by `fit` to the model it names among `models`, the first one when it names none listed. */
function fitToListed(input: GenerationInput, models: readonly GenerationModel[], fit: CloudFormRules<CloudFormState>["fit"]): GenerationInput {
    const model = modelFor(models, input.modelId);
    return model ? fit({ ...input, modelId: model.id }, model) : input;
}

export function createCloudForm<S extends CloudFormState>(initial: S, rules: CloudFormRules<S>, { tools }: FormDependencies): CloudForm<S> {
    const state = createExternalStore<S>(initial);
    const set = (update: Partial<S>) => state.update((held) => ({ ...held, ...update }));
    // What the forms share is set through here: `S` may hold more, never less.
    const setShared = (update: Partial<CloudFormState>) => set(update as Partial<S>);
    const save = () => writeStoredJson(rules.storageKey, rules.stored(state.get()));
    let loads = 0;
    let quotes = 0;
    let quoteTimer = 0;

    // Any change drops the quote and asks again a moment later; only the latest ask may answer.
    function requote() {
        quotes += 1;
        const ticket = quotes;
        window.clearTimeout(quoteTimer);
        setShared({ quote: undefined, quoteError: "" });
        const input = rules.quotable(state.get());
        if (!input) return;
        quoteTimer = window.setTimeout(async () => {
            try {
                const value = await tools.quote(rules.mediaType, input);
                if (ticket === quotes) setShared({ quote: { value, input: inputText(input) } });
            } catch (error) {
                if (ticket === quotes) setShared({ quoteError: stripInvokeError(error) });
            }
        }, rules.quoteDelay);
    }

    function settle(update: Partial<S>) {
        set({ ...update, ...({ error: "" } as Partial<S>) });
        save();
        requote();
    }

    async function load() {
        loads += 1;
        const ticket = loads;
        const { catalogue, account } = await fetchCloud(tools, rules.catalogue);
        if (ticket !== loads) return;
        const held = state.get();
        const update: Partial<CloudFormState> = { account, loaded: true, loadError: catalogue.error };
        if (account.connected) {
            const scope = rules.scopeOf(account);
            if (held.scope !== undefined && held.scope !== scope) Object.assign(update, rules.forgetOtherAccount(held));
            update.scope = scope;
        }
        if (catalogue.value) {
            update.models = catalogue.value.models;
            update.enabled = catalogue.value.enabled;
            update.input = fitToListed(update.input ?? held.input, catalogue.value.models, rules.fit);
        }
        setShared(update);
        save();
        requote();
    }

    function change(update: Partial<GenerationInput>) {
        const held = state.get();
        if (held.submitting) return;
        settle({ input: fitToListed({ ...held.input, ...update }, held.models, rules.fit) } as Partial<S>);
    }

    async function addReference(projectId: string, assetId: string, take: (reference: GenerationReference) => void) {
        if (!state.get().account.connected) {
            dispatchPageEvent("vantrel-open-account");
            return;
        }
        setShared({ uploading: true, error: "" });
        try {
            take(await tools.uploadReference(projectId, assetId));
        } catch (error) {
            setShared({ error: stripInvokeError(error) });
        } finally {
            setShared({ uploading: false });
        }
    }

    async function submission<T>(send: () => Promise<T>): Promise<T | undefined> {
        try {
            return await send();
        } catch (error) {
            setShared({ error: stripInvokeError(error) });
            return undefined;
        } finally {
            setShared({ submitting: false });
            dispatchPageEvent("vantrel-generation-changed");
            dispatchPageEvent("vantrel-credits-changed");
        }
    }

    return { state, set, save, settle, load, change, requote, addReference, submission };
}
