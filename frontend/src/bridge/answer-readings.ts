// What the page reads of answers beyond their row of the operation table:
// the readings screens give answers the table leaves open, and the answers of
// the tools the page calls through `tool`, by tool name. Together with the
// table and the event list they are everything the page parses of the
// backend, and the check over the backend's recorded answers uses them all.
import type { z } from "zod";
import { accountFactsSchema, hostedCatalogueSchema } from "../model/agent-config";
import {
    cloudAccountSchema,
    generateTool,
    generationJobSchema,
    mediaTypes,
    modelCatalogueSchema,
    quoteSchema,
    quoteTool,
    referenceSchema,
} from "../model/generation";
import { jobSchema } from "../model/job";
import { projectSchema } from "../model/project";
import { transcriptSchema } from "../model/transcript";
import type { OperationName } from "./operations";

/** Further readings of an operation's answer, each under the name a failure is reported with. */
export const furtherReadings: Partial<Record<OperationName, Readonly<Record<string, z.ZodType>>>> = {
    cloudAccount: { "account facts": accountFactsSchema, "generation account": cloudAccountSchema },
    cloudAgentModels: { "hosted catalogue": hostedCatalogueSchema },
};

/** The answer schema of each tool the page calls. */
export const toolAnswers: Readonly<Record<string, z.ZodType>> = {
    list_generation_jobs: generationJobSchema.array(),
    get_generation_job: generationJobSchema,
    list_generation_models: modelCatalogueSchema,
    upload_generation_reference: referenceSchema,
    get_transcript: transcriptSchema,
    transcribe_asset: jobSchema,
    generate_captions: projectSchema,
    ...Object.fromEntries(mediaTypes.flatMap((type) => [[quoteTool(type), quoteSchema] as const, [generateTool(type), generationJobSchema] as const])),
};
