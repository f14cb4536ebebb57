import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const frontend = join(dirname(fileURLToPath(import.meta.url)), "../..");

/**
 * The folder of this run's screenshots: one per run, named by its start time.
 * The runner names it first (playwright.config.ts), so that every worker,
 * and a worker started again after a failure, writes into the same folder.
 */
export function screenshotFolder(): string {
    process.env.VANTREL_SCREENSHOT_RUN ??= new Date().toISOString().replace(/[:.]/g, "-");
    return join(frontend, "screenshots", process.env.VANTREL_SCREENSHOT_RUN);
}
