// A reply's parts grouped as it is shown: runs of text as one block, runs of
// tools as one activity block, and the message text appended when it says
// more than the parts.
import type { ChatMessage, ToolPart } from "../../model/chat";
import { shownTools } from "./activity-summary";

export type ReplyBlock = { kind: "text"; text: string } | { kind: "activity"; tools: ToolPart[] };

export function replyBlocks(message: ChatMessage, running: boolean): ReplyBlock[] {
    const blocks: ReplyBlock[] = [];
    for (const part of message.parts ?? []) {
        const last = blocks[blocks.length - 1];
        if (part.kind === "text") {
            if (!part.text) continue;
            if (last?.kind === "text") last.text += part.text;
            else blocks.push({ kind: "text", text: part.text });
        } else if (last?.kind === "activity") last.tools.push(part);
        else blocks.push({ kind: "activity", tools: [part] });
    }
    const hasTools = blocks.some((block) => block.kind === "activity");
    if (!hasTools && message.tools && message.tools.length > 0) blocks.unshift({ kind: "activity", tools: [...message.tools] });
    const joined = (message.parts ?? []).map((part) => (part.kind === "text" ? part.text : "")).join("");
    const lastText = [...blocks].reverse().find((block) => block.kind === "text");
    const trimmed = message.text.trim();
    if (trimmed && message.text !== joined && trimmed !== (lastText?.kind === "text" ? lastText.text.trim() : undefined))
        blocks.push({ kind: "text", text: message.text });
    return blocks.map((block) => (block.kind === "activity" ? { kind: "activity", tools: shownTools(block.tools, running) } : block));
}

/** What the copy button copies: the failure, else the text blocks joined by blank lines. */
export function copiedText(message: ChatMessage, blocks: readonly ReplyBlock[]): string {
    if (message.failure) return message.failure;
    return blocks
        .flatMap((block) => (block.kind === "text" ? [block.text] : []))
        .join("\n\n")
        .trim();
}
