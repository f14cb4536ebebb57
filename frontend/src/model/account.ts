// The cloud account as the page shows it: the account view, a browser login
// waiting for confirmation, and the texts and addresses made from them.
import { z } from "zod";

export const accountSchema = z.looseObject({
    connected: z.boolean().optional(),
    // The service's own fields: read leniently, shown only when they have the expected type.
    balance: z.unknown().optional(),
    name: z.unknown().optional(),
    email: z.unknown().optional(),
    url: z.string().optional(),
    id: z.unknown().optional(),
});

export type Account = z.infer<typeof accountSchema>;

export const pendingLoginSchema = z.looseObject({
    url: z.string(),
    code: z.string().nullable().optional(),
    expiresAt: z.string().nullable().optional(),
});

export type PendingLogin = z.infer<typeof pendingLoginSchema>;

/** A poll's answer: {pending: true} while waiting, else the account view. */
export const loginPollSchema = z.looseObject({ connected: z.boolean().optional(), pending: z.boolean().optional() });

/** Whether a pending login's `expiresAt` lies before `now`; a login without a readable time does not expire here. */
export function loginExpired(login: PendingLogin, now: number): boolean {
    const expiry = login.expiresAt ? Date.parse(login.expiresAt) : Number.NaN;
    return Number.isFinite(expiry) && now > expiry;
}

const textOf = (value: unknown) => (typeof value === "string" ? value.trim() : "");

/** The balance as a number, when the account carries one. */
export function balanceOf(account: Account | undefined): number | undefined {
    const balance = account?.balance;
    return typeof balance === "number" && Number.isFinite(balance) ? balance : undefined;
}

/** The balance for `locale` with at most two decimals, or "—" without one. */
export function balanceText(account: Account | undefined, locale: "en" | "zh"): string {
    const balance = balanceOf(account);
    if (balance === undefined) return "—";
    return new Intl.NumberFormat(locale === "zh" ? "zh-CN" : "en-US", { maximumFractionDigits: 2 }).format(balance);
}

/** The trimmed name, else the email; empty when the account has neither (the screen shows its own word). */
export function accountDisplayName(account: Account | undefined): string {
    return textOf(account?.name) || textOf(account?.email);
}

/** The avatar's letter: the first character of the name, else of the email, in upper case; empty for none. */
export function avatarLetter(account: Account | undefined): string {
    const [first = ""] = accountDisplayName(account);
    return first.toUpperCase();
}

/** The email shown under the name: only when a name is shown and an email exists. */
export function secondaryEmail(account: Account | undefined): string {
    return textOf(account?.name) ? textOf(account?.email) : "";
}

/** An account website page: the account's address (else `fallback`), "/zh" in Chinese, then `path`. */
export function accountPageUrl(account: Account | undefined, fallback: string, locale: "en" | "zh", path: string): string {
    const base = (account?.url || fallback).replace(/\/+$/, "");
    return `${base}${locale === "zh" ? "/zh" : ""}${path}`;
}
