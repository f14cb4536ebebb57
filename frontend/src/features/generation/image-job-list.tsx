import { translate, translateMessage } from "../../language/language";
import type { Asset } from "../../model/asset";
import { isPendingLike, type GenerationJob } from "../../model/generation";
import type { GenerationCallbacks } from "./generation-callbacks";
import { ResultAssets } from "./result-assets";
import { statusLabel } from "./task-labels";

interface ImageJobListProps {
    projectId: string;
    jobs: readonly GenerationJob[];
    assets: readonly Asset[];
    callbacks: Pick<GenerationCallbacks, "previewAsset" | "addToTimeline">;
    onSelect: (job: GenerationJob) => void;
    onRefresh: () => void;
}

/** The image workspace's list of the project's image jobs, newest first. */
export function ImageJobList({ projectId, jobs, assets, callbacks, onSelect, onRefresh }: ImageJobListProps) {
    return (
        <section className="image-jobs" aria-label={translate("图片任务")}>
            <header className="generation-heading">
                <h3>{translate("图片任务")}</h3>
                <button type="button" onClick={onRefresh}>
                    {translate("刷新任务")}
                </button>
            </header>
            {jobs.length === 0 ? (
                <p className="generation-empty">{translate("生成的图片和进度会显示在这里。")}</p>
            ) : (
                <ul className="task-list">
                    {jobs.map((job) => {
                        const again = job.status === "failed" ? "修改后重试" : !isPendingLike(job) && job.status !== "submission_unknown" ? "调整并再生成" : "";
                        const facts = [job.modelName, job.aspectRatio, job.imageCount !== undefined ? translate("{0} 张", { 0: job.imageCount }) : ""]
                            .filter(Boolean)
                            .join(" · ");
                        return (
                            <li key={job.id} className="image-job">
                                <div className="image-job__head">
                                    <span className={`task-state task-state--${job.status}`}>{statusLabel(job.status)}</span>
                                    {again && (
                                        <button type="button" onClick={() => onSelect(job)}>
                                            {translate(again)}
                                        </button>
                                    )}
                                </div>
                                {job.prompt && <p className="image-job__prompt">{job.prompt}</p>}
                                {facts && <p className="task-detail__meta">{facts}</p>}
                                {job.error && <p className="form-error">{translateMessage(job.error)}</p>}
                                {job.status === "submission_unknown" && (
                                    <p className="task-detail__warning">{translate("提交结果待核对，请刷新状态后再操作。")}</p>
                                )}
                                <ResultAssets projectId={projectId} assets={assets} assetIds={job.assetIds ?? []} callbacks={callbacks} />
                            </li>
                        );
                    })}
                </ul>
            )}
        </section>
    );
}
