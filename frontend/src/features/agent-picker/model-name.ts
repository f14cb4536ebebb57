// How the picker names models and reasoning efforts in little room.

const versioned = /^(?:([A-Za-z]+)[-_])?(\d+(?:[-.]\d+)*?)(?:[-_]\d{8})?$/;

/** A model's short name: "claude-sonnet-4-5-20250929" → "Sonnet 4.5", "5.1" → "GPT-5.1"; names of other forms stay as they are. */
export function shortModelName(name: string): string {
    const rest = name
        .replace(/\s*\([^()]*\)\s*$/, "")
        .replace(/^(?:claude|moonshot|kimi)[-_]/i, "")
        .trim();
    const match = versioned.exec(rest);
    if (!match) return rest;
    const [, letters = "", digits = ""] = match;
    const version = digits.split(/[-.]/).join(".");
    const short = letters ? `${letters[0]!.toUpperCase()}${letters.slice(1)} ${version}` : version;
    return /^\d/.test(short) ? `GPT-${short}` : short;
}

/** An effort's name without a leading "thinking", "reasoning" or "thought". */
export function shortEffortName(name: string): string {
    return name.replace(/^(?:thinking|reasoning|thought)\s*/i, "").trim();
}
