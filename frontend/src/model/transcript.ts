// An asset's stored transcript, as the `get_transcript` tool answers it. The
// panel relies only on its utterances; their members are kept as they came.
import { z } from "zod";

export const utteranceSchema = z.looseObject({
    start: z.number().optional(),
    end: z.number().optional(),
    text: z.string().optional(),
});

export const transcriptSchema = z.looseObject({ utterances: z.array(utteranceSchema).optional() });

export type Utterance = z.infer<typeof utteranceSchema>;
export type Transcript = z.infer<typeof transcriptSchema>;

/** Whether `transcript` holds any speech; a missing transcript holds none. */
export function hasSpeech(transcript: Transcript | undefined): boolean {
    return (transcript?.utterances?.length ?? 0) > 0;
}
