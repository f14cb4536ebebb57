// The start-up and refresh views: what the page holds of the backend.
import { z } from "zod";
import { jobSchema } from "./job";
import { projectSchema } from "./project";

/** A project of the poll's answer that the page already holds at that revision. */
export const unchangedProjectSchema = z.looseObject({ id: z.string(), revision: z.number(), unchanged: z.literal(true) });

export const refreshViewSchema = z.looseObject({ projects: z.array(z.union([unchangedProjectSchema, projectSchema])), jobs: z.array(jobSchema) });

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
export type UnchangedProject = z.infer<typeof unchangedProjectSchema>;
export type StartupView = z.infer<typeof startupViewSchema>;
