// The state of the application's self-update, as every update operation and
// the "update-status" event report it, and what the page makes of it.
import { z } from "zod";

export const updateStatusSchema = z.looseObject({
    phase: z.string(),
    version: z.string().nullish(),
    notes: z.string().nullish(),
    downloaded: z.number().optional(),
    total: z.number().nullish(),
    error: z.string().nullish(),
});

export type UpdateStatus = z.infer<typeof updateStatusSchema>;

export const initialUpdateStatus: UpdateStatus = { phase: "idle", downloaded: 0 };

/** The phases in which the dialog names the update's version beside the phase. */
export const versionedPhases: ReadonlySet<string> = new Set(["available", "downloading", "ready", "installing"]);

/** The phases during which no other update step can be asked for. */
export const runningPhases: ReadonlySet<string> = new Set(["checking", "downloading", "installing"]);

const megabytes = (bytes: number) => (bytes / 1024 / 1024).toFixed(1);

/** The download's percentage, rounded down and at most 100; none while the size is unknown (absent or 0). */
export function downloadPercent(status: UpdateStatus): number | undefined {
    const total = status.total ?? 0;
    if (total <= 0) return undefined;
    return Math.min(100, Math.floor(((status.downloaded ?? 0) / total) * 100));
}

/** "42% · 4.2 MB / 10.0 MB", or only "4.2 MB" while the size is unknown. */
export function downloadProgressText(status: UpdateStatus): string {
    const percent = downloadPercent(status);
    const received = `${megabytes(status.downloaded ?? 0)} MB`;
    if (percent === undefined) return received;
    return `${percent}% · ${received} / ${megabytes(status.total ?? 0)} MB`;
}
