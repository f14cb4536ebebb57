// The state of one image task editor, kept per project and job ("new" for a
// fresh task): the input, its references and the pending submission in local
// storage; the catalogue, account and quote in memory. A changed input after
// a lost answer gets a new request key: the editor starts a new task.
import { dispatchPageEvent } from "../../bridge/events";
import {
    inputText,
    normaliseInput,
    type GenerationInput,
    type GenerationJob,
    type GenerationModel,
    type GenerationReference,
    type PendingSubmission,
} from "../../model/generation";
import type { ExternalStore } from "../../store/external-store";
import { readStoredJson } from "../../store/local-storage";
import { cloudFormStart, createCloudForm, quoteFor, type CloudFormState, type FormDependencies } from "./cloud-form-store";

export const editorQuoteDelay = 300;

export type StoredDraft = GenerationInput & { references?: GenerationReference[]; scope?: string; pending?: PendingSubmission };

export interface EditorState extends CloudFormState {
    references: GenerationReference[];
    pending?: PendingSubmission;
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

export const currentEditorQuote = (state: EditorState) => quoteFor(state, fullInput(state));

export const maxReferencesOf = (state: EditorState) => state.models.find((model) => model.id === state.input.modelId)?.maxReferences ?? 0;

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
function fitImageInput(input: GenerationInput, model: GenerationModel): GenerationInput {
    const { referenceIds: _ids, ...fitted } = normaliseInput(input, { ...model, maxReferences: undefined, transparentBackground: false }, "image");
    return model.transparentBackground && input.background ? { ...fitted, background: input.background } : fitted;
}

export function createEditorStore(projectId: string, job: GenerationJob | undefined, deps: FormDependencies): EditorStore {
    const storageKey = draftStorageKey(projectId, job?.id);
    const stored = readStoredJson<StoredDraft>(storageKey);
    const form = createCloudForm<EditorState>(
        {
            input: initialInput(stored, job),
            references: stored?.references ?? (job?.referenceIds ?? []).map((id) => ({ id })),
            scope: stored?.scope,
            pending: stored?.pending,
            ...cloudFormStart(),
        },
        {
            storageKey,
            stored: ({ input, references, scope, pending }): StoredDraft => ({ ...input, references, scope, pending }),
            mediaType: "image",
            quoteDelay: editorQuoteDelay,
            scopeOf: (account) => `${account.url ?? ""}:${account.email ?? ""}`,
            // A draft of another account keeps neither its references nor its submission.
            forgetOtherAccount: () => ({ references: [], pending: undefined }),
            fit: fitImageInput,
            quotable: (held) =>
                held.account.connected && held.enabled && held.input.prompt.trim() && held.models.some((model) => model.id === held.input.modelId)
                    ? fullInput(held)
                    : undefined,
        },
        deps,
    );
    const { state, set, save } = form;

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
        // A changed input after a lost answer is a new task with a new request key.
        const pending = held.pending && held.pending.input === text ? held.pending : { key: crypto.randomUUID(), input: text };
        set({ pending, submitting: true, error: "" });
        save();
        return form.submission(async () => {
            const submitted = await deps.tools.generate("image", {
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
            if (submitted.project) deps.adoptProject(submitted.project);
            return submitted;
        });
    }

    const settleReferences = (references: GenerationReference[]) => form.settle({ references });

    return {
        state,
        load: form.load,
        change: form.change,
        retryQuote: form.requote,
        submit,
        addReference: (assetId) => form.addReference(projectId, assetId, (reference) => settleReferences([...state.get().references, reference])),
        removeReference: (id) => settleReferences(state.get().references.filter((reference) => reference.id !== id)),
    };
}
