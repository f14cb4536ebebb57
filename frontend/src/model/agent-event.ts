// One step of an agent turn, as the "agent-event" event carries it; the
// assistant panel reads the stage and the members of that stage.
import { z } from "zod";

export const agentStages = ["starting", "reconnecting", "ready", "thought", "reply", "complete", "error", "cancelled"] as const;

export const agentEventSchema = z.looseObject({
    projectId: z.string(),
    requestId: z.string().optional(),
    sequence: z.number().optional(),
    stage: z.string(),
    delta: z.string().optional(),
    message: z.string().optional(),
    elapsedMs: z.number().optional(),
    toolCallId: z.string().optional(),
});

export type AgentEvent = z.infer<typeof agentEventSchema>;
