// Model errors that a turn answers as its reply, and the wording of the
// failure that names a model the Codex login cannot use.
import { translate, translateMessage } from "../../language/language";

const metadataWarning = /^Warning: Model metadata for [^\n]*(?:\r?\n)*/;
const codexLoginFault = "model is not supported when using codex with a chatgpt account";

/** The error message when `text` is a model error in reply form, else undefined. */
export function modelErrorOf(text: string): string | undefined {
    const warned = metadataWarning.test(text);
    let parsed: unknown;
    try {
        parsed = JSON.parse(text.replace(metadataWarning, ""));
    } catch {
        return undefined;
    }
    if (typeof parsed !== "object" || parsed === null) return undefined;
    const { type, error, status } = parsed as { type?: unknown; error?: { message?: unknown }; status?: unknown };
    const message = typeof error === "object" && error !== null ? error.message : undefined;
    if (type !== "error" || typeof message !== "string" || typeof status !== "number" || status < 400) return undefined;
    return warned || message.toLowerCase().includes(codexLoginFault) ? message : undefined;
}

/** A failure text as the page shows it, in the interface language. */
export function failureWording(failure: string): string {
    const lower = failure.toLowerCase();
    if (failure.includes("The") && lower.includes(codexLoginFault)) {
        const model = failure.match(/The\s+(?:model\s+)?(['"])([^'"]+)\1/)?.[2];
        if (model) return translate("当前 Codex 登录方式不支持模型 {0}。请在输入框的模型菜单中选择可用模型，再重新发送。", { 0: model });
    }
    return translateMessage(failure);
}
