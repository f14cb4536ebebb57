// The store's rules that follow its changes over time: the toast clears 6 s
// after it was set to a new text, a job of the current project that failed
// or was cancelled is reported once per job id for the page's life, and a
// finished export is dismissed 8 s after it finished.
import { translate } from "../language/language";
import { failureMessage } from "../failures/failure-text";
import { currentJobOf, type Job } from "../model/job";
import { appStore, currentProject, dismissJob, setNotice, type AppStoreState } from "./app-store";

export const noticeDuration = 6000;
export const exportDismissDelay = 8000;

// Typed as their texts, so that the check of the message table reads them.
const failureLabels: Partial<Record<Job["kind"], "转录" | "动画渲染">> = { transcribe: "转录", graphics: "动画渲染" };

/** The job shown for the current project. */
export function currentJob(state: AppStoreState = appStore.get()): Job | undefined {
    return currentJobOf(state.backend?.jobs ?? [], currentProject(state)?.id);
}

/** Starts the rules; answers the function that stops them. */
export function startTimedRules(): () => void {
    const reported = new Set<string>();
    let notice = "";
    let noticeTimer = 0;
    let doneExport = "";
    let exportTimer = 0;

    const follow = () => {
        const state = appStore.get();
        if (state.notice !== notice) {
            notice = state.notice;
            window.clearTimeout(noticeTimer);
            if (notice) noticeTimer = window.setTimeout(() => setNotice(""), noticeDuration);
        }
        const job = currentJob(state);
        if (job && (job.status === "error" || job.status === "cancelled") && !reported.has(job.id)) {
            reported.add(job.id);
            setNotice(
                job.status === "cancelled" ? translate("任务已取消") : failureMessage(failureLabels[job.kind] ?? "导出", job.error || translate("未知错误")),
            );
        }
        const done = job?.kind === "export" && job.status === "done" ? job.id : "";
        if (done !== doneExport) {
            doneExport = done;
            window.clearTimeout(exportTimer);
            if (done) exportTimer = window.setTimeout(() => dismissJob(done), exportDismissDelay);
        }
    };
    const unsubscribe = appStore.subscribe(follow);
    follow();
    return () => {
        unsubscribe();
        window.clearTimeout(noticeTimer);
        window.clearTimeout(exportTimer);
    };
}
