// The agents' names as the picker shows them, and the outside agents the
// guide helps to connect through the command line.
import type { AgentId } from "../../model/agent-config";

/** The product's name where a text names the built-in agent or its service. */
export const brandDisplayName = "Vantrel";

const agentLabels: Record<AgentId, string> = { viz: brandDisplayName, codex: "Codex", claude: "Claude Code", kimi: "Kimi" };

/** The label of an agent id; an unknown id is shown as it is. */
export function agentLabel(agent: string): string {
    return agentLabels[agent as AgentId] ?? agent;
}

/** The outside agents of the guide, the first chosen at first; each has its icon at ./agents/<id>.png. */
export const guideAgents = [
    { id: "workbuddy", name: "WorkBuddy" },
    { id: "qwen-work", name: "千问办公" },
    { id: "opencode", name: "OpenCode" },
    { id: "zcode", name: "ZCode" },
    { id: "doubao", name: "豆包" },
] as const;

export const guideIcon = (id: string): string => `./agents/${id}.png`;
