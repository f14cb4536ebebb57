// One step of an agent turn, as the "agent-event" event carries it; the
// assistant panel reads the stage and the members of that stage.
import { z } from "zod";

export const agentStages = ["starting", "reconnecting", "ready", "thought", "reply", "complete", "error", "cancelled"] as const;

/** A member the agent fills as it likes (null, a number, an object…): read as a text only when it is one. */
const textIfAny = z.unknown().transform((value) => (typeof value === "string" ? value : undefined));

// The tool record carries the agent's own members as it sent them, and
// "toolName" is null when the agent named no tool.
const toolSchema = z.looseObject({
    toolName: textIfAny.optional(),
    name: textIfAny.optional(),
    title: textIfAny.optional(),
    kind: textIfAny.optional(),
    rawInput: z.unknown().optional(),
});

/** `schema`'s reading of a value, or nothing when the value is of another kind (a list element that is no object, say). */
const readIfAny = <T>(schema: z.ZodType<T>) =>
    z.unknown().transform((value) => {
        const parsed = schema.safeParse(value);
        return parsed.success ? parsed.data : undefined;
    });

/** One choice the agent offers; one whose id is no text is shown but cannot be chosen. */
export const permissionOptionSchema = z.looseObject({ optionId: textIfAny.optional(), name: textIfAny.optional(), kind: textIfAny.optional() });

/** A question of the agent that waits for the user's choice; the tool call and the options come as the agent sent them. */
export const permissionRequestSchema = z.looseObject({
    token: z.string(),
    toolCall: readIfAny(toolSchema).optional(),
    options: z
        .array(readIfAny(permissionOptionSchema))
        .transform((options) => options.filter((option) => option !== undefined))
        .optional(),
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
