import { useEffect, useRef, useState } from "react";
import { translate } from "../language/language";
import type { LocalJob } from "./app-state";
import { failureMessage } from "./failures";

export const exportDismissDelay = 8000;

const failureLabels: Partial<Record<LocalJob["kind"], string>> = { transcribe: "转录", graphics: "动画渲染" };

/**
 * The current project's job: an error or cancellation reported once per job id
 * for the life of the page; a finished export dismissed after 8 s.
 */
export function useJobReports(job: LocalJob | undefined, setNotice: (text: string) => void) {
    const reported = useRef(new Set<string>());
    const [dismissed, setDismissed] = useState<ReadonlySet<string>>(new Set());
    const dismiss = (id: string) => setDismissed((held) => new Set(held).add(id));

    useEffect(() => {
        if (!job || (job.status !== "error" && job.status !== "cancelled") || reported.current.has(job.id)) return;
        reported.current.add(job.id);
        setNotice(
            job.status === "cancelled"
                ? translate("任务已取消")
                : failureMessage(failureLabels[job.kind] ?? "导出", job.error || translate("未知错误")),
        );
    }, [job, setNotice]);

    const doneExportId = job?.kind === "export" && job.status === "done" ? job.id : "";
    useEffect(() => {
        if (!doneExportId) return;
        const timer = window.setTimeout(() => dismiss(doneExportId), exportDismissDelay);
        return () => window.clearTimeout(timer);
    }, [doneExportId]);

    return { dismissed, dismiss };
}
