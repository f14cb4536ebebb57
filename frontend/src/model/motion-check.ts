// The answer of the motion-graphics checks: the completed record, or the one
// message of the first rule it breaks.
import type { z } from "zod";

export type Checked<T> = { ok: true; value: T } | { ok: false; message: string };

export const passed = <T>(value: T): Checked<T> => ({ ok: true, value });
export const failed = <T = never>(message: string): Checked<T> => ({ ok: false, message });

/** A text's length in characters, not UTF-16 units, as the backend counts it. */
export const characterCount = (text: string) => [...text].length;

/** The first problem of a failed parse: our own rules' (Chinese) texts as they are, the validator's after the member's path. */
export function firstIssue(error: z.ZodError): string {
    const issue = error.issues[0];
    if (!issue) return "参数无效";
    if (/[\u3400-\u9fff]/.test(issue.message)) return issue.message;
    // An unknown member is named by its own path, not its record's.
    const steps = issue.code === "unrecognized_keys" ? [...issue.path, issue.keys[0]] : issue.path;
    const path = steps.map((step) => (typeof step === "number" ? `[${step}]` : `.${String(step)}`)).join("");
    return path ? `${path.replace(/^\./, "")}: ${issue.message}` : issue.message;
}

/** Parses `value` with `schema` into a checked answer. */
export function parseChecked<T>(schema: z.ZodType<T>, value: unknown): Checked<T> {
    const parsed = schema.safeParse(value);
    return parsed.success ? passed(parsed.data) : failed(firstIssue(parsed.error));
}
