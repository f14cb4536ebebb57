// The start-up and refresh views: what the page holds of the backend.
import { z } from "zod";
import { jobSchema } from "./job";
import { projectSchema } from "./project";

export const refreshViewSchema = z.looseObject({ projects: z.array(projectSchema), jobs: z.array(jobSchema) });

export const startupViewSchema = z.looseObject({
    mediaBaseUrl: z.string().nullable().optional(),
    appVersion: z.string(),
    projects: z.array(projectSchema),
    jobs: z.array(jobSchema),
    settings: z.unknown().optional(),
    doctor: z.unknown().optional(),
    integration: z.unknown().optional(),
});

export type RefreshView = z.infer<typeof refreshViewSchema>;
export type StartupView = z.infer<typeof startupViewSchema>;
