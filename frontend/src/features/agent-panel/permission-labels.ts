// The words on a permission request's buttons: the agent's own option
// names reduced to the page's six choices where they mean one of them.
const knownLabels = new Set(["允许本次", "本会话允许", "始终允许", "拒绝", "始终拒绝", "取消"]);

const patterns: [RegExp, string][] = [
    [/^(?:approve|allow)(?:\s+(?:once|this\s+time|this\s+operation))?$/i, "允许本次"],
    [/^(?:approve|allow)\s+(?:for\s+)?(?:(?:this|the)\s+)?session$/i, "本会话允许"],
    [/^(?:always\s+(?:approve|allow)|(?:approve|allow)\s+always)$/i, "始终允许"],
    [/^(?:reject|deny)(?:\s+(?:once|this\s+time|this\s+operation))?$/i, "拒绝"],
    [/^(?:always\s+(?:reject|deny)|(?:reject|deny)\s+always)$/i, "始终拒绝"],
    [/^cancel(?:led)?$/i, "取消"],
];

const kindLabels: Record<string, string> = { allow_once: "允许本次", allow_always: "始终允许", reject_once: "拒绝", reject_always: "始终拒绝" };

/** The label of a permission option; a page text answers `translated` true. */
export function permissionOptionLabel(option: { name?: string; kind?: string }): { text: string; translated: boolean } {
    const name = (option.name ?? "").trim();
    if (knownLabels.has(name)) return { text: name, translated: true };
    const matched = patterns.find(([pattern]) => pattern.test(name));
    if (matched) return { text: matched[1], translated: true };
    if (name) return { text: name, translated: false };
    return { text: kindLabels[option.kind ?? ""] ?? "选择此项", translated: true };
}
