// The state of the application's self-update, as every update operation and
// the "update-status" event report it.
import { z } from "zod";

export const updateStatusSchema = z.looseObject({
    phase: z.string(),
    version: z.string().nullable(),
    notes: z.string().nullable(),
    downloaded: z.number(),
    total: z.number().nullable(),
    error: z.string().nullable(),
});

export type UpdateStatus = z.infer<typeof updateStatusSchema>;
