// The agent controls at the foot of the assistant's panel, with the chosen
// agent's readiness in words, for as long as the panel is shown.
import { pageBridge } from "../../bridge/bridge";
import { AgentToolbar } from "./agent-toolbar";
import { useAgentReadiness } from "./readiness";
import { useAgentSetupController } from "./use-agent-setup-controller";

export function AgentPickerHost() {
    const controller = useAgentSetupController(pageBridge());
    const { ready, notReadyText } = useAgentReadiness();
    if (!controller) return null;
    return (
        <div className="agent-picker-host">
            <p className="agent-readiness" data-ready={ready}>
                {notReadyText}
            </p>
            <AgentToolbar controller={controller} />
        </div>
    );
}
