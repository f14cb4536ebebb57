// How a failure becomes the toast's text. It sits below the store and the
// commands, which both report failures this way.
import { translate, translateMessage } from "../language/language";

const invokePrefix = /^Error invoking remote method '[^']*': (?:Error: )?/;

/** The error's message without the shell's "Error invoking remote method" prefix. */
export function stripInvokeError(error: unknown): string {
    const text = error instanceof Error ? error.message : String(error);
    return text.replace(invokePrefix, "");
}

/** What a failure of the operation labelled `label` (the Chinese label) starts with; each has a row of its own. */
export const failurePrefix = (label: string) => `${label}失败：`;

/**
 * The label, "失败：" and the message, in the interface language: the prefix
 * and the message each through the table, so that neither stays Chinese. A
 * message that already names the label stays as it is.
 */
export function failureMessage(label: string, error: unknown): string {
    const text = stripInvokeError(error);
    if (label === "转录" && text.includes("未检测到语音")) return translate("转录未完成：这次没有识别出语音。请检查所选轨道后重试。");
    if (text.startsWith(`${label}失败`)) return translateMessage(text);
    return translate(failurePrefix(label)) + translateMessage(text);
}
