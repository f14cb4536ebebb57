// The agents as the page knows them: their ids, the catalogue the backend
// answers, the configuration options each agent reports and the account
// facts that decide whether the built-in agent can answer.
import { z } from "zod";

/** The agents, in the picker's order; "viz" is the built-in one. */
export const agentIds = ["viz", "codex", "claude", "kimi"] as const;
export type AgentId = (typeof agentIds)[number];

/** The agent a stored id names: the built-in agent's older ids ("api", "builtin", "goose") and anything unknown give the built-in agent. */
export function readAgentId(stored: string | null | undefined): AgentId {
    return (agentIds as readonly (string | null | undefined)[]).includes(stored) ? (stored as AgentId) : "viz";
}

export const agentDescriptorSchema = z.looseObject({ id: z.string(), available: z.boolean().optional(), detail: z.string().optional() });
export type AgentDescriptor = z.infer<typeof agentDescriptorSchema>;

/** Whether the catalogue lists `agent` as available; an agent missing from it is not. */
export function isAgentAvailable(catalogue: readonly AgentDescriptor[] | undefined, agent: string): boolean {
    return catalogue?.some((entry) => entry.id === agent && entry.available === true) ?? false;
}

const choiceEntrySchema = z.looseObject({
    value: z.unknown().optional(),
    name: z.string().nullish(),
    description: z.string().nullish(),
    options: z.array(z.unknown()).optional(),
});

export const agentConfigOptionSchema = z.looseObject({
    id: z.string(),
    name: z.string().nullish(),
    category: z.string().nullish(),
    type: z.string().nullish(),
    currentValue: z.unknown().optional(),
    options: z.array(z.unknown()).nullish(),
});
export type AgentConfigOption = z.infer<typeof agentConfigOptionSchema>;

/** An agent's options; an agent that never reported any answers null, read as none. */
export const agentConfigOptionsSchema = z
    .array(agentConfigOptionSchema)
    .nullable()
    .transform((options) => options ?? []);

/** One value an option can take. */
export interface ConfigChoice {
    value: string;
    name: string;
    description: string;
}

/** A boolean value counts as the choice "on" or "off". */
export function choiceValueOf(value: unknown): string | undefined {
    if (typeof value === "boolean") return value ? "on" : "off";
    return typeof value === "string" ? value : undefined;
}

function choiceOf(entry: z.infer<typeof choiceEntrySchema>): ConfigChoice | undefined {
    const value = choiceValueOf(entry.value);
    if (value === undefined) return undefined;
    return { value, name: entry.name || value, description: entry.description ?? "" };
}

/** The choices of `option` in order, where a group contributes its own choices. */
export function optionChoices(option: AgentConfigOption): ConfigChoice[] {
    const choices: ConfigChoice[] = [];
    for (const element of option.options ?? []) {
        const entry = choiceEntrySchema.safeParse(element);
        if (!entry.success) continue;
        const members = entry.data.options ?? [entry.data];
        for (const member of members) {
            const parsed = choiceEntrySchema.safeParse(member);
            const choice = parsed.success ? choiceOf(parsed.data) : undefined;
            if (choice) choices.push(choice);
        }
    }
    return choices;
}

/** The choice `option` holds now: one of its choices, else its bare value; none without a readable value. */
export function currentChoice(option: AgentConfigOption): ConfigChoice | undefined {
    const value = choiceValueOf(option.currentValue);
    if (value === undefined) return undefined;
    return optionChoices(option).find((choice) => choice.value === value) ?? { value, name: value, description: "" };
}

/** The options the picker shows: models and reasoning effort with a text value and a list, and codex's fast mode. */
export function shownOptions(agent: string, options: readonly AgentConfigOption[]): AgentConfigOption[] {
    return options.filter((option) => {
        if (agent === "codex" && option.id === "fast-mode") return choiceValueOf(option.currentValue) !== undefined;
        const listed = Array.isArray(option.options);
        return (option.category === "model" || option.category === "thought_level") && typeof option.currentValue === "string" && listed;
    });
}

export interface AccountFacts {
    connected: boolean;
    /** Credits; absent counts as none. */
    balance: number;
}

/** What the page reads of the account. */
export const accountFactsSchema = z
    .looseObject({ connected: z.boolean().optional(), balance: z.number().nullish() })
    .transform((account): AccountFacts => ({ connected: account.connected === true, balance: account.balance ?? 0 }));

export interface HostedCatalogue {
    enabled: boolean;
    /** Ids of the hosted models that are listed but not yet available. */
    unavailableModels: readonly string[];
    /** The versions as JSON texts, compared to tell a changed catalogue; absent when the catalogue has none. */
    priceVersion?: string;
    catalogVersion?: string;
}

/** A version member as a comparable text: the service may send any JSON there. */
const versionKey = (value: unknown): string | undefined => (value === undefined || value === null ? undefined : JSON.stringify(value));

const catalogueModelSchema = z.looseObject({ id: z.unknown().optional(), available: z.unknown().optional() });

/**
 * What the page reads of the hosted model catalogue: the service's own data,
 * any JSON; "enabled" counts only as the boolean true, "models" only as a
 * list, and a catalogue that is no object is one that is not enabled.
 */
export const hostedCatalogueSchema = z.unknown().transform((answer): HostedCatalogue => {
    const catalogue = typeof answer === "object" && answer !== null && !Array.isArray(answer) ? (answer as Record<string, unknown>) : {};
    const models = Array.isArray(catalogue.models) ? catalogue.models : [];
    return {
        enabled: catalogue.enabled === true,
        unavailableModels: models.flatMap((entry) => {
            const model = catalogueModelSchema.safeParse(entry);
            return model.success && model.data.available === false && typeof model.data.id === "string" ? [model.data.id] : [];
        }),
        priceVersion: versionKey(catalogue.priceVersion),
        catalogVersion: versionKey(catalogue.catalogVersion),
    };
});
