import { useCommands } from "../../commands/commands-context";
import { translate } from "../../language/language";
import type { Job } from "../../model/job";
import { CloseButton } from "../../ui/close-button";
import { ProgressBar } from "../../ui/progress-bar";
import { Spinner } from "../../ui/spinner";
import "../../ui/floating.css";
import "./job-card.css";

/** Whether the floating job card shows `job`: a running or current finished transcription or animation render. */
export function jobCardShows(job: Job | undefined, projectRevision: number | undefined, dismissed: ReadonlySet<string>): job is Job {
    if (!job || (job.kind !== "transcribe" && job.kind !== "graphics") || dismissed.has(job.id)) return false;
    return job.status === "running" || (job.status === "done" && job.projectRevision === projectRevision);
}

export function JobCard({ job }: { job: Job }) {
    const commands = useCommands();
    const graphics = job.kind === "graphics";
    if (job.status === "done") {
        return (
            <aside className="job-card job-card--done floating" role="status">
                <span aria-hidden="true">✓</span>
                <span>{translate(graphics ? "动画渲染完成" : "文稿已生成")}</span>
                <CloseButton title="关闭" onClick={() => commands.dismissJob(job.id)} />
            </aside>
        );
    }
    return (
        <aside className="job-card job-card--running floating" role="status">
            <div className="flex items-center gap-2">
                <Spinner />
                <span className="job-card__message">{job.message || translate(graphics ? "正在渲染动画" : "正在转录")}</span>
                <CloseButton
                    title={graphics ? "取消动画渲染" : "取消任务"}
                    onClick={() => void commands.cancelJob(graphics ? "取消动画渲染" : "停止转录", job.id)}
                />
            </div>
            <ProgressBar className="job-card__progress" value={job.progress} />
        </aside>
    );
}
