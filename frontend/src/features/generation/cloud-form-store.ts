// What the image editor and a reply's parameter card share about the cloud:
// the catalogue and account fetched together, a quote asked a moment after
// the input settles, and the events a submission sends.
import { dispatchPageEvent } from "../../bridge/events";
import type { GenerationTools } from "../../bridge/generation-tools";
import { stripInvokeError } from "../../failures/failure-text";
import {
    inputText,
    notConnected,
    type CloudAccount,
    type GenerationInput,
    type GenerationModel,
    type MediaType,
    type ModelCatalogue,
    type Quote,
} from "../../model/generation";

/** The part of a generation form's state that comes from the cloud and the submission. */
export interface CloudFormState {
    models: GenerationModel[];
    enabled: boolean;
    account: CloudAccount;
    loaded: boolean;
    loadError: string;
    quote?: { value: Quote; input: string };
    quoteError: string;
    submitting: boolean;
    error: string;
}

/** A form's cloud state before its first load. */
export const cloudFormStart = (): CloudFormState => ({
    models: [],
    enabled: false,
    account: notConnected,
    loaded: false,
    loadError: "",
    quoteError: "",
    submitting: false,
    error: "",
});

/** The catalogue (or why it could not be read) and the account, asked at once. */
export async function fetchCloud(
    tools: Pick<GenerationTools, "listModels" | "account">,
    mediaType?: MediaType,
): Promise<{ catalogue: { value?: ModelCatalogue; error: string }; account: CloudAccount }> {
    const [catalogue, account] = await Promise.all([
        (mediaType ? tools.listModels(mediaType) : tools.listModels()).then(
            (value) => ({ value, error: "" }),
            (error: unknown) => ({ value: undefined, error: stripInvokeError(error) }),
        ),
        tools.account(),
    ]);
    return { catalogue, account };
}

/**
 * Answers a function that drops the held quote and, `delay` ms later, asks for
 * the input `quotable` answers (none: nothing to quote). Only the latest ask
 * may set the quote or its error.
 */
export function quoteScheduler(
    delay: number,
    set: (update: Partial<Pick<CloudFormState, "quote" | "quoteError">>) => void,
    quotable: () => GenerationInput | undefined,
    ask: (input: GenerationInput) => Promise<Quote>,
): () => void {
    let quotes = 0;
    let quoteTimer = 0;
    return () => {
        quotes += 1;
        const ticket = quotes;
        window.clearTimeout(quoteTimer);
        set({ quote: undefined, quoteError: "" });
        const input = quotable();
        if (!input) return;
        quoteTimer = window.setTimeout(async () => {
            try {
                const value = await ask(input);
                if (ticket === quotes) set({ quote: { value, input: inputText(input) } });
            } catch (error) {
                if (ticket === quotes) set({ quoteError: stripInvokeError(error) });
            }
        }, delay);
    };
}

/** Whether `account` is connected; if not, asks the page to open the account screen. */
export function accountReady(account: CloudAccount): boolean {
    if (!account.connected) dispatchPageEvent("vantrel-open-account");
    return account.connected;
}

/** Tells the page a submission ended: the task list and the balance may have changed. */
export function announceSubmission(): void {
    dispatchPageEvent("vantrel-generation-changed");
    dispatchPageEvent("vantrel-credits-changed");
}
