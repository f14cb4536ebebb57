// A caption's text cut into plain and emphasised runs, by the rule the
// export's caption pictures follow, so that the page marks the same words.
import type { Caption } from "./timeline";

/** A piece of a caption's text, emphasised (drawn in the accent colour) or plain. */
export interface CaptionRun {
    text: string;
    emphasised: boolean;
}

export type CaptionEmphasis = Pick<Caption, "text" | "highlight" | "highlights">;

const utf8 = new TextEncoder();

/** The non-empty phrases, longest in UTF-8 bytes first, in list order among equals. */
function usablePhrases(highlights: unknown): string[] {
    if (!Array.isArray(highlights)) return [];
    const phrases = highlights.filter((phrase): phrase is string => typeof phrase === "string" && phrase !== "");
    const bytes = new Map(phrases.map((phrase) => [phrase, utf8.encode(phrase).length]));
    return phrases.sort((a, b) => bytes.get(b)! - bytes.get(a)!);
}

/**
 * The runs: the earliest occurrence of any phrase is emphasised (the longer
 * phrase on a tie), then the search goes on after it; without usable
 * phrases, the whole text, emphasised when the caption is highlighted.
 */
export function splitCaptionRuns(caption: CaptionEmphasis): CaptionRun[] {
    const text = typeof caption.text === "string" ? caption.text : "";
    const phrases = usablePhrases(caption.highlights);
    if (phrases.length === 0) return [{ text, emphasised: caption.highlight === true }];
    const runs: CaptionRun[] = [];
    let rest = text;
    while (rest !== "") {
        let bestAt = -1;
        let best = "";
        for (const phrase of phrases) {
            const at = rest.indexOf(phrase);
            if (at >= 0 && (bestAt < 0 || at < bestAt)) {
                bestAt = at;
                best = phrase;
            }
        }
        if (bestAt < 0) {
            runs.push({ text: rest, emphasised: false });
            break;
        }
        if (bestAt > 0) runs.push({ text: rest.slice(0, bestAt), emphasised: false });
        runs.push({ text: best, emphasised: true });
        rest = rest.slice(bestAt + best.length);
    }
    return runs;
}
