// The page's side of the agent's work: its proposal applied to the project
// it was made for, and a text with an animation handed to the assistant.
import { appStore, changePanels, currentProject, seekTo, setIncomingDraft, setProposal, showAssistant } from "../store/app-store";
import { defineCommand, type CommandContext } from "./page-command";
import { openProject } from "./open-project";
import { isBusy } from "./run-command";

const proposalIsForOpenProject = () => {
    const { proposal } = appStore.get();
    return proposal !== undefined && proposal.projectId === currentProject()?.id;
};

export const applyProposal = defineCommand({
    name: "applyProposal",
    label: { texts: ["应用剪辑建议"] },
    busy: true,
    enabled: proposalIsForOpenProject,
    perform: ({ bridge }: CommandContext) => {
        const { proposal } = appStore.get();
        const open = openProject();
        if (!proposal) throw new Error("no proposal is held");
        return proposal.timeline
            ? bridge.setTimeline(open.id, proposal.revision, proposal.timeline, "应用 Agent 时间轴建议")
            : bridge.edit(open.id, proposal.revision, proposal.segments ?? [], "应用剪辑建议");
    },
    after: () => {
        setProposal(undefined);
        seekTo(0);
    },
});

export const sendToAgent = defineCommand({
    name: "sendToAgent",
    enabled: () => currentProject() !== undefined && !isBusy(),
    perform: (_context: CommandContext, text: string, graphic?: unknown, label?: string) => {
        setIncomingDraft({ id: crypto.randomUUID(), projectId: openProject().id, text, graphic, label });
        showAssistant(true);
        changePanels({ templateEditor: undefined });
    },
});
