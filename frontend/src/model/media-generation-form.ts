// The parameter card's form as the agent's `prepare_media_generation` call
// leaves it in a completed tool part of a reply.
import { mediaTypes, type MediaType } from "./generation";

export const mediaFormUi = "vantrel.media-generation.v1";

export interface MediaGenerationForm {
    ui: typeof mediaFormUi;
    projectId: string;
    mediaType: MediaType;
    prompt: string;
}

/** A tool call of a reply, as far as the card reads it. */
export interface ToolPart {
    toolName?: string;
    name?: string;
    status?: string;
    content?: unknown;
}

const maxItemLength = 24_000;
const maxPromptLength = 12_000;

function itemText(item: unknown): string | undefined {
    if (typeof item === "string") return item;
    if (!item || typeof item !== "object") return undefined;
    const record = item as Record<string, unknown>;
    if (record.type === "content" && record.content && typeof record.content === "object") {
        const text = (record.content as Record<string, unknown>).text;
        return typeof text === "string" ? text : undefined;
    }
    return typeof record.text === "string" ? record.text : undefined;
}

/** `value` as a form, when it is one (a form kept with a reply is read back through this). */
export function mediaGenerationFormOf(value: unknown): MediaGenerationForm | undefined {
    if (!value || typeof value !== "object") return undefined;
    const record = value as Record<string, unknown>;
    const ok =
        record.ui === mediaFormUi &&
        typeof record.projectId === "string" &&
        mediaTypes.includes(record.mediaType as MediaType) &&
        typeof record.prompt === "string" &&
        record.prompt.length <= maxPromptLength;
    return ok
        ? { ui: mediaFormUi, projectId: record.projectId as string, mediaType: record.mediaType as MediaType, prompt: record.prompt as string }
        : undefined;
}

/** The form of a completed `prepare_media_generation` tool part, when one of its items holds one. */
export function findMediaGenerationForm(part: ToolPart): MediaGenerationForm | undefined {
    const name = part.toolName ?? part.name ?? "";
    if (!name.endsWith("prepare_media_generation") || part.status !== "completed") return undefined;
    const items = Array.isArray(part.content) ? part.content : [part.content];
    for (const item of items) {
        const text = itemText(item);
        if (text === undefined || text.length > maxItemLength) continue;
        let parsed: unknown;
        try {
            parsed = JSON.parse(text);
        } catch {
            continue;
        }
        const form = mediaGenerationFormOf(parsed) ?? mediaGenerationFormOf((parsed as Record<string, unknown> | null)?.result);
        if (form) return form;
    }
    return undefined;
}
