// The generation screens as the panel hosts them: which one stands in place
// of the conversation, the project's tasks, and what the screens hand back
// (previews, timeline additions, requests for the composer, submitted jobs).
import { useMemo, useRef, useState } from "react";
import { useCommands } from "../../commands/commands-context";
import { translate } from "../../language/language";
import type { GenerationJob } from "../../model/generation";
import type { Project } from "../../model/project";
import { projectMedia } from "../../model/project";
import { scrollReplyIntoView, useGeneration, useGenerationError, useProjectTasks, type CreationTab, type GenerationCallbacks } from "../generation";
import type { ComposerActions } from "./composer-actions";
import { createAnimationRequest, refineRequest, refineRequestText } from "./panel-requests";
import type { PanelController } from "./panel-controller";

export interface PanelView {
    tab: CreationTab;
    tasksOpen: boolean;
    /** The job the image workspace adjusts. */
    imageJob?: GenerationJob;
}

/** What the agent is told once the user submitted a job from a reply's card. */
export const confirmationText = "已确认并发起生成任务 {0}（{1}）。请继续协调项目；不要重复提交此任务。";

export function usePanelGeneration(project: Project | undefined, controller: PanelController, composer: ComposerActions) {
    const { sync } = useGeneration();
    const commands = useCommands();
    const tasks = useProjectTasks(project);
    const error = useGenerationError(project?.id ?? "");
    const [view, setView] = useState<PanelView>({ tab: "ai", tasksOpen: false });
    // A job is confirmed to the agent once, however often its submission is reported.
    const confirmed = useRef(new Set<string>());

    const actions = useMemo(() => {
        const showAssistant = () => setView({ tab: "ai", tasksOpen: false });
        const assetOf = (assetId: string) => {
            return project ? projectMedia(project).assets.find((asset) => asset.id === assetId) : undefined;
        };
        const callbacks: GenerationCallbacks = {
            previewAsset: (assetId) => {
                const asset = assetOf(assetId);
                if (asset) commands.previewAsset(asset);
            },
            addToTimeline: (assetId) => void commands.addAssetToTimeline(assetId),
            refineAnimation: (assetId) => {
                const request = project && refineRequest(project, assetId);
                if (!request) return;
                composer.putAside(translate(refineRequestText, { 0: request.name }), { graphic: request.graphic, graphicLabel: request.name });
                showAssistant();
            },
            showConversation: (requestId) => {
                showAssistant();
                scrollReplyIntoView(requestId);
            },
            jobSubmitted: (job) => {
                void sync.refresh();
                if (confirmed.current.has(job.id)) return;
                confirmed.current.add(job.id);
                const text = translate(confirmationText, { 0: job.modelName ?? "", 1: job.id });
                // A queue kept from before a reload may hold it already.
                if (controller.store.get().queue.some((entry) => entry.text === text)) return;
                composer.queueMessage(text);
            },
        };
        return {
            callbacks,
            showAssistant,
            selectTab: (tab: CreationTab) => setView({ tab, tasksOpen: false }),
            toggleTasks: () => setView((held) => ({ ...held, tasksOpen: !held.tasksOpen })),
            closeTasks: () => setView((held) => ({ ...held, tasksOpen: false })),
            openImages: (job?: GenerationJob) => setView({ tab: "image", tasksOpen: false, imageJob: job }),
            selectImageJob: (job: GenerationJob | undefined) => setView((held) => ({ ...held, imageJob: job })),
            createAnimation: () => {
                composer.putAside(translate(createAnimationRequest));
                showAssistant();
            },
        };
    }, [commands, composer, controller, project, sync]);

    // The tasks and the animations need a project; the other tabs say what they need themselves.
    const hasProject = project !== undefined;
    const workspaceShown = (view.tasksOpen && hasProject) || (view.tab !== "ai" && (view.tab !== "mg" || hasProject));
    return { view, tasks, error, workspaceShown, ...actions };
}

export type PanelGeneration = ReturnType<typeof usePanelGeneration>;
