// The assistant's panel for the open project: the creation header, the
// conversation, the running turn, the proposal, the queue, the banner and the
// composer with the agent controls, or a generation workspace in their place.
// One panel per project: a new project makes a new one.
import { useCallback, useState, type ReactNode } from "react";
import { pageBridge, type Bridge } from "../../bridge/bridge";
import { dispatchPageEvent } from "../../bridge/events";
import { useCommands } from "../../commands/commands-context";
import { translate, useInterfaceLocale } from "../../language/language";
import { setProposal } from "../../store/app-store";
import { useAgentSetup, useAppStore, useBusyLabel, useCurrentProject } from "../../store/selectors";
import { useSelector } from "../../store/external-store";
import { Dialog } from "../../ui/dialog";
import { CreationHeader, ToolPartCard } from "../generation";
import { agentLabel } from "../agent-picker/agent-catalogue";
import { AgentToolbar } from "../agent-picker/agent-toolbar";
import { useAgentReadiness } from "../agent-picker/readiness";
import { useAgentSetupController } from "../agent-picker/use-agent-setup-controller";
import { Composer } from "./composer";
import { ConversationThread } from "./conversation-thread";
import { EmptyConversation } from "./empty-conversation";
import { ErrorBanner } from "./error-banner";
import { MessageQueue } from "./message-queue";
import { ProposalCard } from "./proposal-card";
import { RunningTurn } from "./running-turn";
import { graphicLabelOf, useIncomingDraft } from "./incoming-draft";
import { PanelWorkspace } from "./panel-workspace";
import { findEventMediaForm } from "./tool-parts";
import { useAgentPanel } from "./use-agent-panel";
import { usePanelGeneration } from "./use-panel-generation";
import type { GraphicAttachmentSlot } from "./graphic-slot";
import type { ToolCardRenderer } from "./reply-view";
import "./agent-panel.css";

const now = () => Date.now();

export function AgentPanel({ graphicSlot }: { graphicSlot?: GraphicAttachmentSlot }) {
    const bridge = pageBridge();
    const project = useCurrentProject();
    if (!bridge) return null;
    // A new project is a new panel: nothing of the last one's turn reaches it.
    return <ProjectPanel key={project?.id ?? "empty"} bridge={bridge} graphicSlot={graphicSlot} />;
}

function ProjectPanel({ bridge, graphicSlot }: { bridge: Bridge; graphicSlot?: GraphicAttachmentSlot }) {
    useInterfaceLocale();
    const project = useCurrentProject();
    const projectId = project?.id ?? "";
    const { controller, composer, commands: panelCommands } = useAgentPanel(bridge, projectId, findEventMediaForm);
    const generation = usePanelGeneration(project, controller, composer);
    const setupController = useAgentSetupController(bridge, () => controller.change(() => ({ banner: undefined })));
    const state = useSelector(controller.store, (held) => held);
    const busyLabel = useBusyLabel();
    const proposal = useAppStore((held) => held.proposal);
    const setup = useAgentSetup();
    const { ready, notReadyText, changing } = useAgentReadiness();
    const commands = useCommands();
    const [notReadyOpen, setNotReadyOpen] = useState(false);
    const { showAssistant } = generation;
    const takeDraft = useCallback<typeof composer.takeIncomingDraft>(
        (text, graphic, label) => {
            showAssistant();
            composer.takeIncomingDraft(text, graphic, label);
        },
        [composer, showAssistant],
    );
    useIncomingDraft(projectId, takeDraft);

    const busyElsewhere = busyLabel !== "" && busyLabel !== "agent";
    const shownProposal = proposal && project && proposal.projectId === project.id ? proposal : undefined;
    const queueing = composer.wouldQueue();
    const openUrl = (url: string) => void bridge.openUrl(url).catch(() => undefined);
    const copy = (text: string) => bridge.copy(text);
    const toolCard: ToolCardRenderer = (part, requestId) => (
        <ToolPartCard
            form={part.mediaForm}
            toolCallId={part.id}
            requestId={requestId}
            openProjectId={projectId}
            assets={project?.assets ?? []}
            callbacks={generation.callbacks}
        />
    );

    const submit = () => {
        const blocked = !projectId || busyElsewhere || state.running || !state.composerText.trim();
        if (!queueing && !blocked && !ready) {
            const account = setup.account;
            if (setup.selectedAgent === "viz" && (!account?.connected || account.balance <= 0)) dispatchPageEvent("vantrel-open-account");
            else setNotReadyOpen(true);
            return;
        }
        void panelCommands.submit();
    };

    const editLast = () => {
        const last = [...state.messages].reverse().find((message) => message.role === "user");
        controller.change(() => ({ banner: undefined }));
        if (!last) return;
        composer.putRequest(last.text, {
            graphic: last.graphic,
            graphicLabel: last.graphic ? graphicLabelOf(project?.assets ?? [], last.graphic.assetId) : undefined,
            skill: last.skillId ? { id: last.skillId, name: last.skillName ?? last.skillId } : undefined,
        });
    };

    const resumeBlocked = state.running || busyLabel !== "" || !ready || shownProposal !== undefined;
    const lastMessage = state.messages[state.messages.length - 1];
    const live: ReactNode = state.running ? (
        <RunningTurn
            state={state}
            now={now}
            onAnswer={(option) => void panelCommands.answerPermission(option)}
            openUrl={openUrl}
            copy={copy}
            toolCard={toolCard}
        />
    ) : null;

    const { workspaceShown } = generation;
    return (
        <div className="agent-panel" aria-label={translate("项目助手")}>
            <CreationHeader
                tab={generation.view.tab}
                onSelectTab={generation.selectTab}
                turnRunning={state.running}
                tasks={generation.tasks}
                tasksOpen={generation.view.tasksOpen}
                onToggleTasks={generation.toggleTasks}
            />
            {workspaceShown && (
                <div className="agent-panel__workspace">
                    <PanelWorkspace generation={generation} project={project} />
                </div>
            )}
            {/* Kept while a workspace is shown, so the thread's place and the cards' states stay. */}
            <div className="agent-panel__conversation" hidden={workspaceShown}>
                <ConversationThread
                    messages={state.messages}
                    running={state.running}
                    follow={[state.messages.length, state.running, state.buffers.parts.length, state.buffers.permission?.token, shownProposal?.revision].join(
                        ":",
                    )}
                    openUrl={openUrl}
                    copy={copy}
                    toolCard={toolCard}
                    empty={
                        <EmptyConversation
                            disabled={!projectId || busyLabel !== ""}
                            onSuggest={(request) => composer.putRequest(request)}
                            onImages={() => generation.openImages()}
                        />
                    }
                    live={live}
                    after={
                        shownProposal && project ? (
                            <ProposalCard
                                proposal={shownProposal}
                                project={project}
                                conversationEmpty={state.messages.length === 0}
                                busy={busyLabel !== ""}
                                onApply={() => void commands.applyProposal()}
                                onDismiss={() => setProposal(undefined)}
                            />
                        ) : null
                    }
                />
                <MessageQueue
                    queue={state.queue}
                    paused={state.paused}
                    editing={state.editing}
                    resumeDisabled={resumeBlocked}
                    resumeHint={shownProposal ? translate("先应用或关闭剪辑建议") : undefined}
                    onResume={() => void panelCommands.resumeQueue()}
                    onEdit={(index) => void panelCommands.editQueued(index)}
                    onSave={(index, text) => void panelCommands.saveQueued(index, text)}
                    onCancel={() => void panelCommands.cancelQueuedEdit()}
                    onRemove={(index) => void panelCommands.removeQueued(index)}
                />
                {state.banner !== undefined && (
                    <ErrorBanner
                        text={state.banner}
                        textShown={lastMessage?.failure !== undefined}
                        retryDisabled={busyLabel !== "" || !ready}
                        onRetry={() => void panelCommands.retry()}
                        onEdit={editLast}
                    />
                )}
                {graphicSlot?.render({ attach: (graphic, label) => composer.putRequest(state.composerText, { graphic, graphicLabel: label }) })}
                <Composer
                    state={state}
                    flags={{ hasProject: projectId !== "", busy: busyElsewhere, ready, changing }}
                    queueing={queueing}
                    toolbar={setupController ? <AgentToolbar controller={setupController} /> : null}
                    onText={composer.setText}
                    onSubmit={submit}
                    onStop={() => void panelCommands.stop()}
                    onImport={() => void commands.importMedia()}
                    onDetachGraphic={composer.detachGraphic}
                    onRestore={composer.restoreSetAside}
                />
            </div>
            {notReadyOpen && (
                <Dialog title={agentLabel(setup.selectedAgent)} size="small" onClose={() => setNotReadyOpen(false)}>
                    <h2 className="dialog__title">{agentLabel(setup.selectedAgent)}</h2>
                    <p>{setup.selectedAgent === "viz" ? notReadyText : translate("助手尚未就绪，请选择可用的模型")}</p>
                    <button type="button" className="primary" onClick={() => setNotReadyOpen(false)}>
                        {translate("关闭")}
                    </button>
                </Dialog>
            )}
        </div>
    );
}
