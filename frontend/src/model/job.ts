// The backend's long-running work as the page sees it: exports,
// transcriptions, animation renders and stock downloads, with their
// progress from 0 to 1.
import { z } from "zod";

export const jobKinds = ["export", "transcribe", "graphics", "graphics-cache", "asset-download"] as const;
export const jobStatuses = ["running", "done", "error", "cancelled"] as const;

export const jobSchema = z.looseObject({
    id: z.string(),
    projectId: z.string(),
    kind: z.enum(jobKinds),
    status: z.enum(jobStatuses),
    progress: z.number(),
    message: z.string().optional(),
    error: z.string().optional(),
    output: z.string().optional(),
    projectRevision: z.number().optional(),
    renderRevision: z.number().optional(),
});

export type Job = z.infer<typeof jobSchema>;
export type JobKind = Job["kind"];
export type JobStatus = Job["status"];

/** The job shown for a project: its first one that is not a graphics cache. */
export function currentJobOf(jobs: readonly Job[], projectId: string | undefined): Job | undefined {
    if (!projectId) return undefined;
    return jobs.find((job) => job.projectId === projectId && job.kind !== "graphics-cache");
}
