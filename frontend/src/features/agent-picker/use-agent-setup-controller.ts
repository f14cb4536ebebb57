// The agent setup for as long as the calling panel is shown.
import { useEffect, useMemo } from "react";
import { createAgentSetupController, type AgentSetupBridge, type AgentSetupController } from "./agent-setup-controller";

/** The setup over `bridge`, running while the caller is mounted; `onAgentChosen` hears each choice of agent. */
export function useAgentSetupController(bridge: AgentSetupBridge | undefined, onAgentChosen?: () => void): AgentSetupController | undefined {
    // The choice handler is read when a choice is made; a new one does not make a new setup.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    const controller = useMemo(() => (bridge ? createAgentSetupController(bridge, { onAgentChosen }) : undefined), [bridge]);
    useEffect(() => controller?.start(), [controller]);
    return controller;
}
