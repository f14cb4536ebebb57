// The generation tools as the page calls them through the `tool` operation,
// each answer parsed with its schema, and the cloud account read once.
import { z } from "zod";
import {
    cloudAccountSchema,
    generateTool,
    generationJobSchema,
    modelCatalogueSchema,
    quoteSchema,
    quoteTool,
    referenceSchema,
    type CloudAccount,
    type GenerationInput,
    type GenerationJob,
    type MediaType,
    type ModelCatalogue,
    type Quote,
    type GenerationReference,
} from "../model/generation";
import { parseAnswer, type Bridge } from "./bridge";

/** Who started a submission: the reply and the tool call of the conversation. */
export interface SubmissionSource {
    requestId: string;
    toolCallId: string;
}

export interface Submission {
    projectId: string;
    input: GenerationInput;
    requestKey: string;
    priceVersion: string;
    quotedCostUnits: number;
    source?: SubmissionSource;
}

export type GenerationTools = ReturnType<typeof generationTools>;

export function generationTools(bridge: Bridge) {
    async function call<T>(name: string, args: Record<string, unknown>, schema: z.ZodType<T>): Promise<T> {
        return parseAnswer(name, schema, await bridge.tool(name, args));
    }
    return {
        listJobs: (projectId: string): Promise<GenerationJob[]> => call("list_generation_jobs", { projectId }, z.array(generationJobSchema)),
        getJob: (projectId: string, jobId: string): Promise<GenerationJob> => call("get_generation_job", { projectId, jobId }, generationJobSchema),
        listModels: (mediaType?: MediaType): Promise<ModelCatalogue> => call("list_generation_models", mediaType ? { mediaType } : {}, modelCatalogueSchema),
        quote: (mediaType: MediaType, input: GenerationInput): Promise<Quote> => call(quoteTool(mediaType), { input }, quoteSchema),
        generate: (mediaType: MediaType, submission: Submission): Promise<GenerationJob> =>
            call(generateTool(mediaType), { ...submission }, generationJobSchema),
        uploadReference: (projectId: string, assetId: string): Promise<GenerationReference> =>
            call("upload_generation_reference", { projectId, assetId }, referenceSchema),
        /** The account; a failure to read it counts as not connected. */
        account: async (): Promise<CloudAccount> => {
            try {
                return parseAnswer("cloudAccount", cloudAccountSchema, await bridge.cloudAccount());
            } catch {
                return { connected: false };
            }
        },
    };
}
