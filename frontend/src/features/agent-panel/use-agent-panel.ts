// The panel's controller, composer actions and bound commands for the open project, made
// anew when the project changes and closed when the panel goes.
import { useEffect, useMemo } from "react";
import type { Bridge } from "../../bridge/bridge";
import type { Segment } from "../../bridge/operations";
import type { Timeline } from "../../model/timeline";
import { receiveAgentOptions } from "../../store/agent-setup";
import { appStore, setBusyLabel, setProposal } from "../../store/app-store";
import { agentReadiness } from "../agent-picker/readiness";
import { createComposerActions } from "./composer-actions";
import { bindPanelCommands } from "./panel-commands";
import { createPanelController, type PanelBridge } from "./panel-controller";
import { projectKeyOf } from "./panel-storage";
import type { MediaFormFinder } from "./tool-parts";

const pageClock = () => Date.now();
const newRequestId = () => crypto.randomUUID();
const asNumber = (value: unknown) => (typeof value === "number" ? value : 0);

/** A proposal as the store holds it, from a turn's answer. */
function proposalOf(record: Record<string, unknown>, projectId: string) {
    return {
        projectId,
        revision: asNumber(record.revision),
        summary: typeof record.summary === "string" ? record.summary : undefined,
        timeline: typeof record.timeline === "object" && record.timeline !== null ? (record.timeline as Timeline) : undefined,
        segments: Array.isArray(record.segments) ? (record.segments as Segment[]) : [],
    };
}

export function useAgentPanel(bridge: PanelBridge & Partial<Bridge>, projectId: string, findMediaForm?: MediaFormFinder) {
    const panel = useMemo(() => {
        const controller = createPanelController(bridge, {
            projectId,
            projectKey: projectKeyOf(projectId),
            agent: () => appStore.get().agentSetup.selectedAgent,
            ready: () => agentReadiness(appStore.get().agentSetup).ready,
            busyLabel: () => appStore.get().busyLabel,
            setBusyLabel,
            holdProposal: (record) => setProposal(record ? proposalOf(record, projectId) : undefined),
            proposalShown: () => appStore.get().proposal?.projectId === projectId,
            receiveAgentOptions,
            now: pageClock,
            newRequestId,
            findMediaForm,
        });
        const composer = createComposerActions(controller, projectKeyOf(projectId));
        return { controller, composer, commands: bindPanelCommands({ controller, composer }) };
        // The finder is the generation screens' and does not change over a panel's life.
        // eslint-disable-next-line react-hooks/exhaustive-deps
    }, [bridge, projectId]);

    useEffect(() => {
        const close = panel.controller.start();
        // Readiness, the busy label and the proposal decide whether the queue is held.
        const stopWatching = appStore.subscribe(() => panel.controller.pump());
        return () => {
            stopWatching();
            close();
        };
    }, [panel]);
    return panel;
}
