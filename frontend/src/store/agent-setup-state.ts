// The store's slice of the agent setup: the chosen agent, the agent
// catalogue, the account and hosted model catalogue, and each agent's
// configuration options as last answered.
import { readAgentId, type AccountFacts, type AgentConfigOption, type AgentDescriptor, type AgentId, type HostedCatalogue } from "../model/agent-config";
import { readStored } from "./local-storage";

export const agentStorageKey = "vantrel.agent";

export interface AgentSetupState {
    selectedAgent: AgentId;
    /** Absent until `agents` answered; a failed read gives an empty catalogue. */
    catalogue?: readonly AgentDescriptor[];
    detecting: boolean;
    /** Absent while not known (not yet read, or its last read failed). */
    account?: AccountFacts;
    hostedCatalogue?: HostedCatalogue;
    /** The account's read failure, else the hosted catalogue's. */
    cloudError: string;
    /** Agent id → its options, for `optionsProjectId`. */
    options: Readonly<Record<string, readonly AgentConfigOption[]>>;
    optionsProjectId: string;
    /** Raised whenever the options are emptied, so that answers asked for before are dropped. */
    optionsGeneration: number;
    optionsLoading: boolean;
    configError: string;
    /** A `setAgentConfigOption` is on its way. */
    changing: boolean;
    /** A login started from the picker awaits the next account read. */
    reopenAfterLogin: boolean;
    /** Counts the times the picker was asked to open again after such a login. */
    reopenRequests: number;
}

export function initialAgentSetup(): AgentSetupState {
    return {
        selectedAgent: readAgentId(readStored(agentStorageKey)),
        detecting: false,
        cloudError: "",
        options: {},
        optionsProjectId: "",
        optionsGeneration: 0,
        optionsLoading: false,
        configError: "",
        changing: false,
        reopenAfterLogin: false,
        reopenRequests: 0,
    };
}
