// The agent setup of one agent panel's life: it reads the agent catalogue,
// the account and the hosted catalogue, fetches the agents' options when
// they are missing, and carries out what the picker asks.
import type { Bridge } from "../../bridge/bridge";
import { parseAnswer } from "../../bridge/bridge";
import { dispatchPageEvent, listenPageEvent } from "../../bridge/events";
import { stripInvokeError } from "../../failures/failure-text";
import { accountFactsSchema, agentIds, hostedCatalogueSchema, isAgentAvailable, type AgentId } from "../../model/agent-config";
import {
    agentSetup,
    awaitLoginFromPicker,
    chooseAgent,
    receiveAgentCatalogue,
    receiveAgentOptions,
    receiveCloudFacts,
    setChanging,
    setConfigError,
    setDetecting,
    setOptionsLoading,
    setOptionsProject,
} from "../../store/agent-setup";
import { appStore, currentProject } from "../../store/app-store";

export interface AgentSetupController {
    /** Opening the picker or the execution-mode menu: the options are read again. */
    refreshOnOpen(): void;
    /** Reads the agent catalogue again (the re-detect button). */
    redetect(): Promise<void>;
    selectAgent(agent: AgentId): void;
    /** Sets one of the chosen agent's options; its answer replaces the agent's options. */
    chooseOption(configId: string, value: string): Promise<void>;
    /** Asks the account dialog for a login on the picker's behalf. */
    startLogin(): void;
    /** Starts reading the catalogues and watching the store; answers the function that stops. */
    start(): () => void;
}

const externalAgents = agentIds.filter((agent) => agent !== "viz");

/** What the controller needs of the bridge. */
export type AgentSetupBridge = Pick<Bridge, "agents" | "cloudAccount" | "cloudAgentModels" | "agentConfigOptions" | "setAgentConfigOption">;

export function createAgentSetupController(bridge: AgentSetupBridge, options: { onAgentChosen?: () => void } = {}): AgentSetupController {
    let stopped = true;
    let cloudRequest = 0;
    let loadings = 0;
    const fetching = new Set<string>();
    // A fetch that failed is not repeated by itself; opening the picker asks again.
    const failed = new Set<string>();
    let prefetched = false;

    const projectId = () => currentProject(appStore.get())?.id ?? "";
    const keyOf = (project: string, agent: string, generation: number) => `${generation}:${project}:${agent}`;

    async function readCloud(): Promise<void> {
        const request = ++cloudRequest;
        const [account, catalogue] = await Promise.allSettled([
            bridge.cloudAccount().then((answer) => parseAnswer("cloudAccount", accountFactsSchema, answer)),
            bridge.cloudAgentModels().then((answer) => parseAnswer("cloudAgentModels", hostedCatalogueSchema, answer)),
        ]);
        if (stopped || request !== cloudRequest) return;
        const failure = account.status === "rejected" ? account.reason : catalogue.status === "rejected" ? catalogue.reason : undefined;
        receiveCloudFacts({
            account: account.status === "fulfilled" ? account.value : undefined,
            hostedCatalogue: catalogue.status === "fulfilled" ? catalogue.value : undefined,
            error: failure === undefined ? "" : stripInvokeError(failure),
        });
    }

    /** Fetches `agent`'s options for `project`; `shown` sets the loading flag and reports a failure. */
    async function fetchOptions(project: string, agent: string, shown: boolean): Promise<void> {
        const generation = agentSetup().optionsGeneration;
        const key = keyOf(project, agent, generation);
        fetching.add(key);
        if (shown) {
            loadings += 1;
            setOptionsLoading(true);
        }
        try {
            const answered = await bridge.agentConfigOptions(project, agent);
            if (!stopped) receiveAgentOptions(agent, answered, generation);
        } catch (error) {
            failed.add(key);
            if (!stopped && shown) setConfigError(stripInvokeError(error));
        } finally {
            fetching.delete(key);
            if (shown) loadings -= 1;
            if (shown && !stopped) setOptionsLoading(loadings > 0);
        }
    }

    /** The chosen agent's options are fetched whenever they are missing and the agent can be asked. */
    function fetchWhenMissing(): void {
        if (stopped) return;
        const project = projectId();
        setOptionsProject(project);
        const setup = agentSetup();
        const agent = setup.selectedAgent;
        if (!project || !isAgentAvailable(setup.catalogue, agent) || setup.options[agent]) return;
        if (agent === "viz" && !(setup.account?.connected && setup.hostedCatalogue?.enabled)) return;
        const key = keyOf(project, agent, setup.optionsGeneration);
        if (fetching.has(key) || failed.has(key)) return;
        void fetchOptions(project, agent, true);
    }

    /** Once the catalogue is known, the outside agents' options are read one after another; their failures stay quiet. */
    async function prefetchOutsideAgents(): Promise<void> {
        if (prefetched) return;
        prefetched = true;
        for (const agent of externalAgents) {
            const project = projectId();
            const setup = agentSetup();
            if (stopped || !project) return;
            if (!isAgentAvailable(setup.catalogue, agent) || setup.options[agent]) continue;
            if (fetching.has(keyOf(project, agent, setup.optionsGeneration))) continue;
            await fetchOptions(project, agent, false);
        }
    }

    async function detect(): Promise<void> {
        setDetecting(true);
        try {
            receiveAgentCatalogue(await bridge.agents());
        } catch {
            receiveAgentCatalogue([]);
        } finally {
            setDetecting(false);
        }
    }

    /** Starts reading and watching; answers the function that stops. */
    function start(): () => void {
        stopped = false;
        prefetched = false;
        const stops = [
            appStore.subscribe(fetchWhenMissing),
            listenPageEvent("vantrel-cloud-changed", (detail) => {
                // The account dialog's word that a login the picker started has ended.
                if (detail?.source === "agent-picker") awaitLoginFromPicker();
                void readCloud();
            }),
            listenPageEvent("vantrel-credits-changed", () => void readCloud()),
        ];
        const onFocus = () => void readCloud();
        window.addEventListener("focus", onFocus);
        void readCloud();
        void detect().then(() => {
            fetchWhenMissing();
            return prefetchOutsideAgents();
        });
        return () => {
            stopped = true;
            setOptionsLoading(false);
            setChanging(false);
            for (const stop of stops) stop();
            window.removeEventListener("focus", onFocus);
        };
    }

    return {
        refreshOnOpen() {
            const project = projectId();
            const setup = agentSetup();
            const agent = setup.selectedAgent;
            // The account is read again whenever the built-in agent's picker opens: a login may have happened elsewhere.
            if (agent === "viz") dispatchPageEvent("vantrel-cloud-changed");
            if (!project || !isAgentAvailable(setup.catalogue, agent)) return;
            if (agent === "viz" && !setup.account?.connected) return;
            setConfigError("");
            void fetchOptions(project, agent, true);
        },
        redetect() {
            dispatchPageEvent("vantrel-cloud-changed");
            return detect();
        },
        selectAgent(agent) {
            chooseAgent(agent);
            options.onAgentChosen?.();
        },
        async chooseOption(configId, value) {
            const project = projectId();
            const setup = agentSetup();
            if (!project || setup.changing) return;
            const agent = setup.selectedAgent;
            const generation = setup.optionsGeneration;
            setChanging(true);
            setConfigError("");
            try {
                const answered = await bridge.setAgentConfigOption(project, agent, configId, value);
                if (!stopped) receiveAgentOptions(agent, answered, generation);
            } catch (error) {
                if (!stopped) setConfigError(stripInvokeError(error));
            } finally {
                if (!stopped) setChanging(false);
            }
        },
        startLogin() {
            dispatchPageEvent("vantrel-start-login", { source: "agent-picker" });
        },
        start,
    };
}
