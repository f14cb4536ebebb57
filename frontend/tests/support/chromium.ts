import { accessSync, constants } from "node:fs";
import { delimiter, join } from "node:path";

/** Debian's Chromium: $VANTREL_CHROMIUM when set, else the first "chromium" on PATH. */
export function chromiumExecutable(): string {
    const chosen = process.env.VANTREL_CHROMIUM;
    if (chosen) return chosen;
    for (const folder of (process.env.PATH ?? "").split(delimiter)) {
        if (!folder) continue;
        const candidate = join(folder, "chromium");
        try {
            accessSync(candidate, constants.X_OK);
            return candidate;
        } catch {
            // not in this folder
        }
    }
    throw new Error("Chromium is not installed: scripts/install-deps installs Debian's chromium package");
}
