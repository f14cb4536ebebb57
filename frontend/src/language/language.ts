// The interface language and the translation of texts through the message
// table. Screens are written in Chinese: `translate` shows a page text in the
// current language, `translateMessage` a message from the backend, which is
// Chinese whatever the language.
import { useSyncExternalStore } from "react";
import { messageTable } from "./message-table";

export type InterfaceLocale = "en" | "zh";

export const localeStorageKey = "vantrel.locale";

const englishByKey = new Map(messageTable);

const hasChinese = (text: string) => /[\u3400-\u9fff]/.test(text);

/** A key with a Chinese character and "{0}", as a whole-message pattern: its pieces literal, each "{n}" any text, shortest first. */
interface MessagePattern {
    expression: RegExp;
    english: string;
}

const escapeForExpression = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

const messagePatterns: MessagePattern[] = messageTable
    .filter(([key]) => hasChinese(key) && key.includes("{0}"))
    .map(([key, english]) => ({
        expression: new RegExp(
            `^${key
                .split(/\{\d+\}/)
                .map(escapeForExpression)
                .join("([\\s\\S]*?)")}$`,
        ),
        english,
    }));

/** The language from the stored choice, else from the browser's first language. */
export function resolveLocale(stored: string | null | undefined, languages: readonly string[] = []): InterfaceLocale {
    if (stored === "en" || stored === "zh") return stored;
    return languages[0]?.toLowerCase().startsWith("zh") ? "zh" : "en";
}

function readStoredLocale(): string | null {
    try {
        return window.localStorage.getItem(localeStorageKey);
    } catch {
        return null;
    }
}

function browserLanguages(): readonly string[] {
    return typeof navigator === "undefined" ? [] : (navigator.languages ?? [navigator.language]);
}

let currentLocale: InterfaceLocale = typeof window === "undefined" ? "en" : resolveLocale(readStoredLocale(), browserLanguages());
const subscribers = new Set<() => void>();

function changeLocale(locale: InterfaceLocale) {
    if (locale === currentLocale) return;
    currentLocale = locale;
    for (const subscriber of [...subscribers]) subscriber();
}

/** The current interface language. */
export function interfaceLocale(): InterfaceLocale {
    return currentLocale;
}

/** Chooses the interface language: stored (a failing store is ignored), and subscribers told when it changed. */
export function setInterfaceLocale(language: string): void {
    if (language !== "en" && language !== "zh") return;
    try {
        window.localStorage.setItem(localeStorageKey, language);
    } catch {
        // The choice still holds for this page.
    }
    changeLocale(language);
}

/** Calls `subscriber` whenever the interface language changes; answers the unsubscribe function. */
export function subscribeToInterfaceLocale(subscriber: () => void): () => void {
    subscribers.add(subscriber);
    return () => subscribers.delete(subscriber);
}

// Another page of the application changing the stored choice.
if (typeof window !== "undefined") {
    window.addEventListener("storage", (event) => {
        if (event.key === localeStorageKey || event.key === null) changeLocale(resolveLocale(readStoredLocale(), browserLanguages()));
    });
}

/** Renders the calling screen again when the interface language changes; answers the language. */
export function useInterfaceLocale(): InterfaceLocale {
    return useSyncExternalStore(subscribeToInterfaceLocale, interfaceLocale, interfaceLocale);
}

function fillPlaceholders(text: string, params: Record<string | number, unknown>): string {
    return text.replace(/\{(\d+)\}/g, (placeholder, number: string) => (Object.hasOwn(params, number) ? String(params[number]) : placeholder));
}

/** A page text in the interface language, with its "{n}" placeholders filled from `params`. */
export function translate(text: string, params: Record<string | number, unknown> = {}): string {
    const shown = currentLocale === "en" ? (englishByKey.get(text) ?? text) : text;
    return fillPlaceholders(shown, params);
}

const errorPrefix = "Error: ";

/** A backend message in the interface language: an exact row, else the first pattern row that matches it whole. */
export function translateMessage(message: string): string {
    if (currentLocale === "zh") return message;
    const prefix = message.startsWith(errorPrefix) ? errorPrefix : "";
    const rest = message.slice(prefix.length);
    if (englishByKey.has(rest)) return prefix + translate(rest);
    for (const pattern of messagePatterns) {
        const match = pattern.expression.exec(rest);
        if (!match) continue;
        // "{n}" of the English text takes what the (n+1)-th placeholder of the key matched, counted from the left.
        return prefix + pattern.english.replace(/\{(\d+)\}/g, (_, number: string) => match[Number(number) + 1] ?? "");
    }
    return message;
}
