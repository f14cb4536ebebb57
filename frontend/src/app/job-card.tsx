import { translate } from "../language/language";
import type { LocalJob } from "./app-state";
import type { RunBusy } from "./use-busy";

/** Whether the floating job card shows `job`: a running or current finished transcription or animation render. */
export function jobCardShows(job: LocalJob | undefined, projectRevision: number | undefined, dismissed: ReadonlySet<string>): job is LocalJob {
    if (!job || (job.kind !== "transcribe" && job.kind !== "graphics") || dismissed.has(job.id)) return false;
    return job.status === "running" || (job.status === "done" && job.projectRevision === projectRevision);
}

interface JobCardProps {
    job: LocalJob;
    cancelJob: (id: string) => Promise<unknown>;
    runBusy: RunBusy;
    dismiss: (id: string) => void;
}

export function JobCard({ job, cancelJob, runBusy, dismiss }: JobCardProps) {
    const graphics = job.kind === "graphics";
    if (job.status === "done") {
        return (
            <aside className="job-card job-card--done" role="status">
                <span aria-hidden="true">✓</span>
                <span>{translate(graphics ? "动画渲染完成" : "文稿已生成")}</span>
                <button type="button" title={translate("关闭")} aria-label={translate("关闭")} onClick={() => dismiss(job.id)}>
                    ×
                </button>
            </aside>
        );
    }
    const cancelTitle = translate(graphics ? "取消动画渲染" : "取消任务");
    return (
        <aside className="job-card job-card--running" role="status">
            <div className="flex items-center gap-2">
                <span className="spinner" aria-hidden="true" />
                <span className="job-card__message">{job.message || translate(graphics ? "正在渲染动画" : "正在转录")}</span>
                <button
                    type="button"
                    title={cancelTitle}
                    aria-label={cancelTitle}
                    onClick={() => void runBusy(translate(graphics ? "取消动画渲染" : "停止转录"), () => cancelJob(job.id))}
                >
                    ×
                </button>
            </div>
            <progress className="job-card__progress" max={1} value={job.progress} />
        </aside>
    );
}
