// The Chinese texts of the C++ sources, and which of them the message table
// does not cover: the check that every backend message that can reach the
// page has a row, so that a new message cannot slip past untranslated.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative, sep } from "node:path";

export interface SourceText {
    file: string;
    line: number;
    text: string;
}

const hasChinese = (text: string) => /[\u3400-\u9fff]/.test(text);

function decodeEscapes(literal: string): string {
    return literal.replace(/\\(.)/g, (_, character: string) => ({ n: "\n", t: "\t", r: "\r" })[character] ?? character);
}

/** Every string literal with a Chinese character in the .cpp and .h files below `root`, outside comments. */
export function chineseSourceTexts(root: string): SourceText[] {
    const texts: SourceText[] = [];
    const walk = (folder: string) => {
        for (const entry of readdirSync(folder, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name))) {
            const full = join(folder, entry.name);
            if (entry.isDirectory()) walk(full);
            else if (/\.(cpp|h)$/.test(entry.name)) {
                const file = relative(root, full).split(sep).join("/");
                readFileSync(full, "utf8")
                    .split("\n")
                    .forEach((source, index) => {
                        const code = source.trimStart().startsWith("//") ? "" : source;
                        for (const match of code.matchAll(/"((?:[^"\\\n]|\\.)*)"/g)) {
                            const text = decodeEscapes(match[1]);
                            if (hasChinese(text)) texts.push({ file, line: index + 1, text });
                        }
                    });
            }
        }
    };
    walk(root);
    return texts;
}

export interface MessageExceptions {
    /** Folders or files (paths below the source root) whose texts never reach the page. */
    paths: string[];
    /** Texts that reach the page only as part of a longer message that has its own row. */
    fragments: string[];
}

/**
 * The texts the table does not cover. A text is covered when it is a key,
 * when a key with "{n}" placeholders matches it whole, or when it is one of
 * the literal pieces of such a key (the text is joined with values at run
 * time).
 */
export function uncoveredTexts(texts: SourceText[], table: ReadonlyArray<readonly [string, string]>, exceptions: MessageExceptions): SourceText[] {
    const keys = new Set(table.map(([key]) => key));
    const pieces = new Set<string>();
    const patterns: RegExp[] = [];
    for (const [key] of table) {
        if (!/\{\d+\}/.test(key)) continue;
        const parts = key.split(/\{\d+\}/);
        for (const part of parts) if (part) pieces.add(part);
        patterns.push(new RegExp(`^${parts.map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")).join("[\\s\\S]*?")}$`));
    }
    const excluded = (file: string) => exceptions.paths.some((path) => file === path || file.startsWith(path.endsWith("/") ? path : `${path}/`));
    return texts.filter(
        ({ file, text }) =>
            !excluded(file) && !exceptions.fragments.includes(text) && !keys.has(text) && !pieces.has(text) && !patterns.some((pattern) => pattern.test(text)),
    );
}
