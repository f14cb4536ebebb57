// Paid media generation as the page sees it: the cloud's jobs, models and
// quotes, the input a job is made from, and the rule that fits an input to
// its model. Pure; the tools that carry these are called elsewhere.
import { z } from "zod";
import { projectSchema } from "./project";

export const mediaTypes = ["image", "video", "music"] as const;
export type MediaType = (typeof mediaTypes)[number];

export const generationStatuses = ["pending", "processing", "submitting", "success", "failed", "submission_unknown"] as const;
export type GenerationStatus = (typeof generationStatuses)[number];

const text = z.string().optional();
const count = z.number().optional();

export const generationJobSchema = z.looseObject({
    id: z.string(),
    status: z.string(),
    mediaType: text,
    prompt: text,
    modelId: text,
    modelName: text,
    aspectRatio: text,
    imageCount: count,
    duration: count,
    resolution: text,
    quality: text,
    background: text,
    referenceIds: z.array(z.string()).optional(),
    assetIds: z.array(z.string()).optional(),
    error: z.string().nullable().optional(),
    createdAt: text,
    source: z.looseObject({ origin: text, requestId: text, toolCallId: text }).nullable().optional(),
    project: projectSchema.nullable().optional(),
});
export type GenerationJob = z.infer<typeof generationJobSchema>;

/** Whether the cloud may still change `job`: pending, processing or submitting. */
export function isPendingLike(job: { status: string }): boolean {
    return job.status === "pending" || job.status === "processing" || job.status === "submitting";
}

const texts = z.array(z.string()).optional();

export const generationModelSchema = z.looseObject({
    id: z.string(),
    name: z.string().optional(),
    aspectRatios: texts,
    resolutions: texts,
    defaultResolution: text,
    qualities: texts,
    defaultQuality: text,
    durations: z.array(z.number()).optional(),
    defaultDuration: count,
    audio: text,
    supportsInstrumental: z.boolean().optional(),
    supportsLyrics: z.boolean().optional(),
    transparentBackground: z.boolean().optional(),
    maxReferences: count,
});
export type GenerationModel = z.infer<typeof generationModelSchema>;

export const modelCatalogueSchema = z.looseObject({ models: z.array(generationModelSchema), enabled: z.boolean() });
export type ModelCatalogue = z.infer<typeof modelCatalogueSchema>;

export const quoteSchema = z.looseObject({ costCredits: z.number(), costUnits: z.number(), priceVersion: z.string() });
export type Quote = z.infer<typeof quoteSchema>;

export const referenceSchema = z.looseObject({ id: z.string(), assetId: z.string().optional(), name: z.string().optional() });
export type GenerationReference = z.infer<typeof referenceSchema>;

/** The cloud account as `cloudAccount` answers it; only `connected` is always there. */
export const cloudAccountSchema = z.looseObject({
    connected: z.boolean(),
    url: text,
    id: z.union([z.string(), z.number()]).nullable().optional(),
    email: z.string().nullable().optional(),
    balance: z.number().nullable().optional(),
});
export type CloudAccount = z.infer<typeof cloudAccountSchema>;

export const notConnected: CloudAccount = { connected: false };

export interface GenerationInput {
    modelId: string;
    prompt: string;
    aspectRatio?: string;
    imageCount?: number;
    mediaType?: "video" | "music";
    resolution?: string;
    quality?: string;
    duration?: number;
    generateAudio?: boolean;
    instrumental?: boolean;
    lyrics?: string;
    background?: "opaque" | "transparent";
    referenceIds?: string[];
}

/** A submission whose answer has not been seen yet: its request key and the input it was made for (as JSON text). */
export interface PendingSubmission {
    key: string;
    input: string;
}

/** The same input always gives the same text: members in one order, absent ones left out. */
export function inputText(input: GenerationInput): string {
    const ordered: Record<string, unknown> = {};
    for (const key of Object.keys(input).sort()) {
        const value = input[key as keyof GenerationInput];
        if (value !== undefined) ordered[key] = value;
    }
    return JSON.stringify(ordered);
}

/** The listed `value`, else the model's default when listed, else its first. */
function listed<T>(value: T | undefined, choices: readonly T[], fallback: T | undefined): T | undefined {
    if (value !== undefined && choices.includes(value)) return value;
    if (fallback !== undefined && choices.includes(fallback)) return fallback;
    return choices[0];
}

/** Whether a "veo-" model fixes the duration: at any resolution but 720p. */
export function durationFixedByModel(modelId: string, resolution: string | undefined): boolean {
    return modelId.startsWith("veo-") && resolution !== "720p";
}

/** `input` fitted to `model` for `mediaType`: only what the model offers, each choice one it lists. */
export function normaliseInput(input: GenerationInput, model: GenerationModel, mediaType: MediaType): GenerationInput {
    const next: GenerationInput = { modelId: input.modelId, prompt: input.prompt };
    if (mediaType === "image") {
        next.aspectRatio = input.aspectRatio ?? "16:9";
        next.imageCount = input.imageCount ?? 1;
    } else {
        next.mediaType = mediaType;
        if (model.aspectRatios?.length) next.aspectRatio = listed(input.aspectRatio, model.aspectRatios, undefined);
    }
    if (model.resolutions?.length) next.resolution = listed(input.resolution, model.resolutions, model.defaultResolution);
    if (model.qualities?.length) next.quality = listed(input.quality, model.qualities, model.defaultQuality);
    if (model.durations?.length) next.duration = listed(input.duration, model.durations, model.defaultDuration);
    if (model.id.startsWith("veo-") && next.resolution !== undefined && next.resolution !== "720p") next.duration = 8;
    if (model.audio === "optional") next.generateAudio = input.generateAudio ?? true;
    if (model.supportsInstrumental) next.instrumental = input.instrumental ?? true;
    if (model.supportsLyrics) next.lyrics = input.lyrics ?? "";
    if (model.transparentBackground) next.background = input.background ?? "opaque";
    if (model.maxReferences !== undefined) next.referenceIds = (input.referenceIds ?? []).slice(0, model.maxReferences);
    return next;
}

/** The model `input` names, else the first one listed. */
export function modelFor(models: readonly GenerationModel[], modelId: string): GenerationModel | undefined {
    return models.find((model) => model.id === modelId) ?? models[0];
}

/** The tool that prices an input of `mediaType`, and the one that submits it. */
export const quoteTool = (mediaType: MediaType) => `quote_${mediaType}_generation`;
export const generateTool = (mediaType: MediaType) => `generate_${mediaType}`;
