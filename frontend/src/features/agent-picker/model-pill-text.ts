// What the model pill says of the chosen agent: its model, its effort and
// the fuller names in its tooltip.
import { currentChoice, shownOptions, type AgentConfigOption } from "../../model/agent-config";
import { agentLabel } from "./agent-catalogue";
import { shortEffortName, shortModelName } from "./model-name";

export interface PillText {
    model: string;
    effort: string;
    tooltip: string;
}

export function pillText(agent: string, options: readonly AgentConfigOption[]): PillText {
    const shown = shownOptions(agent, options);
    const model = currentChoice(shown.find((option) => option.category === "model") ?? { id: "" })?.name;
    const effort = currentChoice(shown.find((option) => option.category === "thought_level") ?? { id: "" })?.name;
    return {
        model: model ? shortModelName(model) : agentLabel(agent),
        effort: effort ? shortEffortName(effort) : "",
        tooltip: [agentLabel(agent), model, effort].filter(Boolean).join(" · "),
    };
}
