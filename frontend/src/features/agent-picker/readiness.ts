// Whether the chosen agent can answer now, and what the built-in agent
// lacks when it cannot. The agent panel sends only when ready.
import { translate, useInterfaceLocale } from "../../language/language";
import { isAgentAvailable } from "../../model/agent-config";
import type { AgentSetupState } from "../../store/agent-setup-state";
import { useAgentSetup } from "../../store/selectors";
import { brandDisplayName } from "./agent-catalogue";

export interface AgentReadiness {
    /** The chosen agent is available and, for the built-in agent, signed in with a model service and credits. */
    ready: boolean;
    /** The built-in agent's state in words (also when ready: how credits are charged); empty for the other agents. */
    notReadyText: string;
    /** An option change is on its way; nothing may be sent meanwhile. */
    changing: boolean;
}

type CloudView = Pick<AgentSetupState, "account" | "hostedCatalogue" | "cloudError">;

/** The built-in agent's state as a page text, not yet translated, with its parameters. */
export function builtinStateText({ account, hostedCatalogue, cloudError }: CloudView): [string, Record<number, string>?] {
    if (cloudError) return ["无法连接 {0} 服务，请检查账户设置", { 0: brandDisplayName }];
    if (!account) return ["正在读取账户和模型…"];
    if (!account.connected) return ["登录 {0} 账户后即可使用", { 0: brandDisplayName }];
    if (!hostedCatalogue?.enabled) return ["内置 Agent 尚未配置服务端模型"];
    return account.balance > 0 ? ["按实际消耗扣除积分"] : ["积分不足，请补充额度"];
}

export function agentReadiness(setup: AgentSetupState): AgentReadiness {
    const agent = setup.selectedAgent;
    const available = isAgentAvailable(setup.catalogue, agent);
    const builtin = agent === "viz";
    const cloudReady = setup.account?.connected === true && setup.hostedCatalogue?.enabled === true && setup.account.balance > 0;
    const [text, params] = builtinStateText(setup);
    return { ready: available && (!builtin || cloudReady), notReadyText: builtin ? translate(text, params) : "", changing: setup.changing };
}

/** The chosen agent's readiness, in the interface language. */
export function useAgentReadiness(): AgentReadiness {
    useInterfaceLocale();
    return agentReadiness(useAgentSetup());
}
