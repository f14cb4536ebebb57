import { useState } from "react";
import { stripInvokeError } from "../../failures/failure-text";
import { translate, translateMessage } from "../../language/language";
import type { Asset } from "../../model/asset";
import { taskActions, type ProjectTask } from "../../model/project-task";
import type { GenerationJob } from "../../model/generation";
import { useGeneration } from "./generation-context";
import type { GenerationCallbacks } from "./generation-callbacks";
import { KindIcon } from "./kind-icon";
import { ResultAssets } from "./result-assets";
import { formatTaskTime, kindLabel, taskStateLabel } from "./task-labels";

interface TaskDetailProps {
    task: ProjectTask;
    projectId: string;
    assets: readonly Asset[];
    callbacks: GenerationCallbacks;
    onBack: () => void;
    /** Opens the image workspace on a generation job. */
    onEditImage: (job: GenerationJob) => void;
}

/** The model, the ratio and the amount of a generation job, joined by " · ". */
export function jobFacts(job: GenerationJob): string {
    const amount =
        job.mediaType === "video" || job.mediaType === "music"
            ? job.duration !== undefined
                ? translate("{0} 秒", { 0: job.duration })
                : ""
            : job.imageCount !== undefined
              ? translate("{0} 张", { 0: job.imageCount })
              : "";
    return [job.modelName, job.aspectRatio, amount].filter(Boolean).join(" · ");
}

export function TaskDetail({ task, projectId, assets, callbacks, onBack, onEditImage }: TaskDetailProps) {
    const { bridge } = useGeneration();
    const [cancelling, setCancelling] = useState(false);
    const [cancelError, setCancelError] = useState("");
    const actions = taskActions(task, (id) => assets.some((asset) => asset.id === id));
    const { requestId, generation } = task;

    async function cancel() {
        if (!task.local) return;
        setCancelling(true);
        setCancelError("");
        try {
            await bridge.cancelJob(task.local.id);
        } catch (error) {
            setCancelError(stripInvokeError(error));
        } finally {
            setCancelling(false);
        }
    }

    return (
        <article className="task-detail" aria-label={task.title || kindLabel(task.kind)}>
            <button type="button" className="task-detail__back" onClick={onBack}>
                ‹ {translate("返回任务列表")}
            </button>
            <header className="task-detail__header">
                <KindIcon kind={task.kind} />
                <span>{kindLabel(task.kind)}</span>
                <span className={`task-state task-state--${task.state}`}>{taskStateLabel(task)}</span>
            </header>
            {task.title && <p className="task-detail__title">{task.title}</p>}
            <p className="task-detail__meta">{formatTaskTime(task.createdAt)}</p>
            {task.generation && jobFacts(task.generation) && <p className="task-detail__meta">{jobFacts(task.generation)}</p>}
            {task.progress !== undefined && <p className="task-detail__meta">{Math.round(task.progress * 100)}%</p>}
            {task.local && task.state === "running" && task.status && <p className="task-detail__meta">{task.status}</p>}
            {task.error && <p className="form-error">{translateMessage(task.error)}</p>}
            {task.state === "attention" && <p className="task-detail__warning">{translate("提交结果待核对，请刷新状态后再操作。")}</p>}
            <ResultAssets projectId={projectId} assets={assets} assetIds={task.assetIds} callbacks={callbacks} />
            {cancelError && <p className="form-error">{translateMessage(cancelError)}</p>}
            <div className="task-detail__actions">
                {requestId && (
                    <button type="button" onClick={() => callbacks.showConversation(requestId)}>
                        {translate("查看对应对话")}
                    </button>
                )}
                {actions.cancel && (
                    <button type="button" disabled={cancelling} onClick={() => void cancel()}>
                        {translate("取消任务")}
                    </button>
                )}
                {(actions.retry || actions.refine) && generation && (
                    <button type="button" onClick={() => onEditImage(generation)}>
                        {translate(actions.retry ? "修改后重试" : "继续完善")}
                    </button>
                )}
                {actions.refineWithAssistant && (
                    <button type="button" onClick={() => callbacks.refineAnimation(task.assetIds[0])}>
                        {translate("交给助手完善")}
                    </button>
                )}
            </div>
        </article>
    );
}
