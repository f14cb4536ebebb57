// The changes of the agent setup's slice of the store. The options are
// emptied whenever the project, the account's connection or the hosted
// catalogue's versions change, since each decides what an agent offers.
import type { AccountFacts, AgentConfigOption, AgentDescriptor, AgentId, HostedCatalogue } from "../model/agent-config";
import { agentStorageKey, type AgentSetupState } from "./agent-setup-state";
import { appStore } from "./app-store";
import { writeStored } from "./local-storage";

// An empty change keeps the held state, so that watchers of the store are not woken for nothing.
const change = (update: (held: AgentSetupState) => Partial<AgentSetupState>) =>
    appStore.update((state) => {
        const changes = update(state.agentSetup);
        return Object.keys(changes).length === 0 ? state : { ...state, agentSetup: { ...state.agentSetup, ...changes } };
    });

const emptied = (held: AgentSetupState): Partial<AgentSetupState> => ({ options: {}, optionsGeneration: held.optionsGeneration + 1 });

/** The agent setup as held now. */
export const agentSetup = (): AgentSetupState => appStore.get().agentSetup;

/** Chooses the agent that answers, and remembers it. */
export function chooseAgent(agent: AgentId): void {
    writeStored(agentStorageKey, agent);
    change(() => ({ selectedAgent: agent }));
}

export function receiveAgentCatalogue(catalogue: readonly AgentDescriptor[]): void {
    change(() => ({ catalogue }));
}

export function setDetecting(detecting: boolean): void {
    change(() => ({ detecting }));
}

export interface CloudFacts {
    account?: AccountFacts;
    hostedCatalogue?: HostedCatalogue;
    error: string;
}

/** A value known before and now that differs; an unknown side is no change. */
const changed = <T>(before: T | undefined, after: T | undefined) => before !== undefined && after !== undefined && before !== after;

/** The account and hosted catalogue as one read answered them (a failed member absent). */
export function receiveCloudFacts({ account, hostedCatalogue, error }: CloudFacts): void {
    change((held) => {
        const stale =
            changed(held.account?.connected, account?.connected) ||
            changed(held.hostedCatalogue?.priceVersion, hostedCatalogue?.priceVersion) ||
            changed(held.hostedCatalogue?.catalogVersion, hostedCatalogue?.catalogVersion);
        const reopen = held.reopenAfterLogin && account?.connected === true;
        return {
            account,
            hostedCatalogue,
            cloudError: error,
            ...(stale ? emptied(held) : {}),
            ...(reopen ? { reopenAfterLogin: false, reopenRequests: held.reopenRequests + 1 } : {}),
        };
    });
}

/** The options belong to one project; another one empties them. */
export function setOptionsProject(projectId: string): void {
    change((held) => (held.optionsProjectId === projectId ? {} : { ...emptied(held), optionsProjectId: projectId, configError: "" }));
}

/** Keeps `agent`'s options, unless they were asked for before the options were last emptied. */
export function receiveAgentOptions(agent: string, options: readonly AgentConfigOption[], generation = agentSetup().optionsGeneration): void {
    change((held) => (held.optionsGeneration === generation ? { options: { ...held.options, [agent]: options } } : {}));
}

export function setOptionsLoading(optionsLoading: boolean): void {
    change(() => ({ optionsLoading }));
}

export function setConfigError(configError: string): void {
    change(() => ({ configError }));
}

export function setChanging(changing: boolean): void {
    change(() => ({ changing }));
}

/** A login started from the picker: the picker opens again once the account reads connected. */
export function awaitLoginFromPicker(): void {
    change(() => ({ reopenAfterLogin: true }));
}
