// One step of an agent turn, as the "agent-event" event carries it; the
// assistant panel reads the stage and the members of that stage.
import { z } from "zod";

export const agentStages = ["starting", "reconnecting", "ready", "thought", "reply", "complete", "error", "cancelled"] as const;

const toolSchema = z.looseObject({
    toolName: z.string().optional(),
    name: z.string().optional(),
    title: z.string().optional(),
    kind: z.string().optional(),
    rawInput: z.unknown().optional(),
});

export const permissionOptionSchema = z.looseObject({ optionId: z.string(), name: z.string().optional(), kind: z.string().optional() });

/** A question of the agent that waits for the user's choice. */
export const permissionRequestSchema = z.looseObject({
    token: z.string(),
    toolCall: toolSchema.optional(),
    options: z.array(permissionOptionSchema).optional(),
});

export const agentEventSchema = z.looseObject({
    projectId: z.string(),
    requestId: z.string().optional(),
    sequence: z.number().optional(),
    stage: z.string(),
    delta: z.string().optional(),
    preview: z.string().optional(),
    message: z.string().optional(),
    elapsedMs: z.number().optional(),
    toolCallId: z.string().optional(),
    tool: toolSchema.optional(),
    toolTitle: z.string().optional(),
    toolStatus: z.string().optional(),
    content: z.unknown().optional(),
    rawInput: z.unknown().optional(),
    plan: z.unknown().optional(),
    permission: permissionRequestSchema.optional(),
    permissionResolved: z.unknown().optional(),
    configOptions: z.unknown().optional(),
});

export type AgentEvent = z.infer<typeof agentEventSchema>;
export type PermissionRequest = z.infer<typeof permissionRequestSchema>;
export type PermissionOption = z.infer<typeof permissionOptionSchema>;
