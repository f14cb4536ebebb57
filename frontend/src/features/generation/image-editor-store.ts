// The state of one image task editor, kept per project and job ("new" for a
// fresh task): the input, its references and the pending submission in local
// storage; the catalogue, account and quote in memory. A changed input after
// a lost answer gets a new request key: the editor starts a new task.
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
    type GenerationReference,
    type PendingSubmission,
    type Quote,
} from "../../model/generation";
import type { Project } from "../../model/project";
import { createExternalStore, type ExternalStore } from "../../store/external-store";
import { readStoredJson, writeStoredJson } from "../../store/local-storage";
import { accountReady, announceSubmission, cloudFormStart, fetchCloud, quoteScheduler, type CloudFormState } from "./cloud-form-store";

export const editorQuoteDelay = 300;

export type StoredDraft = GenerationInput & { references?: GenerationReference[]; scope?: string; pending?: PendingSubmission };

export interface EditorState extends CloudFormState {
    input: GenerationInput;
    references: GenerationReference[];
    scope?: string;
    pending?: PendingSubmission;
    uploading: boolean;
}

export interface EditorDependencies {
    tools: Pick<GenerationTools, "listModels" | "account" | "quote" | "generate" | "uploadReference">;
    adoptProject: (project: Project) => void;
}

export interface EditorStore {
    readonly state: ExternalStore<EditorState>;
    load(): Promise<void>;
    change(update: Partial<GenerationInput>): void;
    retryQuote(): void;
    /** Answers the submitted job, or undefined when nothing was submitted. */
    submit(): Promise<GenerationJob | undefined>;
    addReference(assetId: string): Promise<void>;
    removeReference(id: string): void;
}

export const draftStorageKey = (projectId: string, jobId: string | undefined) => `vantrel.image.task-draft.${projectId}.${jobId ?? "new"}`;

/** The input with the references' ids, as it is quoted and submitted. */
export const fullInput = (state: Pick<EditorState, "input" | "references">): GenerationInput => ({
    ...state.input,
    referenceIds: state.references.map((reference) => reference.id),
});

export const currentEditorQuote = (state: EditorState): Quote | undefined =>
    state.quote && state.quote.input === inputText(fullInput(state)) ? state.quote.value : undefined;

export const maxReferencesOf = (state: EditorState) => state.models.find((model) => model.id === state.input.modelId)?.maxReferences ?? 0;

const accountScope = (account: CloudAccount) => `${account.url ?? ""}:${account.email ?? ""}`;

/** The input an editor starts from: the stored one, else the job's, else a fresh one. */
function initialInput(stored: StoredDraft | undefined, job: GenerationJob | undefined): GenerationInput {
    if (stored) {
        const { references: _references, scope: _scope, pending: _pending, ...input } = stored;
        return input;
    }
    if (job) {
        return {
            modelId: job.modelId ?? "nano-banana-2",
            prompt: job.prompt ?? "",
            aspectRatio: job.aspectRatio ?? "16:9",
            imageCount: job.imageCount ?? 1,
            resolution: job.resolution,
            quality: job.quality,
            background: job.background === "transparent" || job.background === "opaque" ? job.background : undefined,
        };
    }
    return { modelId: "nano-banana-2", prompt: "", aspectRatio: "16:9", imageCount: 1 };
}

/** The image input fitted to `model`: resolution and quality only when it has them, a background only with transparency. */
function normaliseImageInput(input: GenerationInput, model: GenerationModel | undefined): GenerationInput {
    if (!model) return input;
    const { referenceIds: _ids, ...fitted } = normaliseInput(
        { ...input, modelId: model.id },
        { ...model, maxReferences: undefined, transparentBackground: false },
        "image",
    );
    return model.transparentBackground && input.background ? { ...fitted, background: input.background } : fitted;
}

export function createEditorStore(projectId: string, job: GenerationJob | undefined, deps: EditorDependencies): EditorStore {
    const key = draftStorageKey(projectId, job?.id);
    const stored = readStoredJson<StoredDraft>(key);
    const state = createExternalStore<EditorState>({
        input: initialInput(stored, job),
        references: stored?.references ?? (job?.referenceIds ?? []).map((id) => ({ id })),
        scope: stored?.scope,
        pending: stored?.pending,
        ...cloudFormStart(),
        uploading: false,
    });
    const set = (update: Partial<EditorState>) => state.update((held) => ({ ...held, ...update }));
    const save = () => {
        const { input, references, scope, pending } = state.get();
        writeStoredJson<StoredDraft>(key, { ...input, references, scope, pending });
    };
    let loads = 0;
    const scheduleQuote = quoteScheduler(
        editorQuoteDelay,
        set,
        () => {
            const held = state.get();
            if (!held.account.connected || !held.enabled || !held.input.prompt.trim() || !held.models.some((model) => model.id === held.input.modelId))
                return undefined;
            return fullInput(held);
        },
        (input) => deps.tools.quote("image", input),
    );

    async function load() {
        loads += 1;
        const ticket = loads;
        const { catalogue, account } = await fetchCloud(deps.tools);
        if (ticket !== loads) return;
        const held = state.get();
        const update: Partial<EditorState> = { account, loaded: true, loadError: catalogue.error };
        if (account.connected) {
            const scope = accountScope(account);
            // A draft of another account keeps neither its references nor its submission.
            if (held.scope !== undefined && held.scope !== scope) Object.assign(update, { references: [], pending: undefined });
            update.scope = scope;
        }
        if (catalogue.value) {
            update.models = catalogue.value.models;
            update.enabled = catalogue.value.enabled;
            update.input = normaliseImageInput(held.input, modelFor(catalogue.value.models, held.input.modelId));
        }
        set(update);
        save();
        scheduleQuote();
    }

    function change(update: Partial<GenerationInput>) {
        const held = state.get();
        if (held.submitting) return;
        const next = { ...held.input, ...update };
        set({
            input: normaliseImageInput(
                next,
                held.models.find((model) => model.id === next.modelId),
            ),
            error: "",
        });
        save();
        scheduleQuote();
    }

    const setReferences = (references: GenerationReference[]) => {
        set({ references, error: "" });
        save();
        scheduleQuote();
    };

    async function submit(): Promise<GenerationJob | undefined> {
        const held = state.get();
        const max = maxReferencesOf(held);
        if (held.submitting || held.uploading || held.references.length > max || !held.input.prompt.trim()) return undefined;
        const quote = currentEditorQuote(held);
        const balance = held.account.balance;
        if (!held.account.connected || (quote && typeof balance === "number" && quote.costCredits > balance)) {
            dispatchPageEvent("vantrel-open-account");
            return undefined;
        }
        if (!held.enabled) {
            set({ error: held.loadError || "图片生成暂不可用，请稍后重试" });
            return undefined;
        }
        if (!quote) {
            if (held.quoteError) set({ error: held.quoteError });
            return undefined;
        }
        const input = fullInput(held);
        const text = inputText(input);
        const pending = held.pending && held.pending.input === text ? held.pending : { key: crypto.randomUUID(), input: text };
        set({ pending, submitting: true, error: "" });
        save();
        try {
            const job = await deps.tools.generate("image", {
                projectId,
                input,
                requestKey: pending.key,
                priceVersion: quote.priceVersion,
                quotedCostUnits: quote.costUnits,
            });
            if (state.get().pending?.key === pending.key) {
                set({ pending: undefined });
                save();
            }
            if (job.project) deps.adoptProject(job.project);
            return job;
        } catch (error) {
            set({ error: stripInvokeError(error) });
            return undefined;
        } finally {
            set({ submitting: false });
            announceSubmission();
        }
    }

    async function addReference(assetId: string) {
        if (!accountReady(state.get().account)) return;
        set({ uploading: true, error: "" });
        try {
            const reference = await deps.tools.uploadReference(projectId, assetId);
            setReferences([...state.get().references, reference]);
        } catch (error) {
            set({ error: stripInvokeError(error) });
        } finally {
            set({ uploading: false });
        }
    }

    return {
        state,
        load,
        change,
        retryQuote: scheduleQuote,
        submit,
        addReference,
        removeReference: (id) => setReferences(state.get().references.filter((reference) => reference.id !== id)),
    };
}
