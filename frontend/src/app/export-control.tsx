import { translate } from "../language/language";
import type { LocalJob, ProjectDocument } from "./app-state";
import type { RunBusy } from "./use-busy";

interface ExportControlProps {
    job: LocalJob | undefined;
    project: ProjectDocument | undefined;
    disabled: boolean;
    bridge: { cancelJob(id: string): Promise<unknown>; reveal(path: string): Promise<unknown> };
    runBusy: RunBusy;
    startExport: () => void;
    dismiss: (id: string) => void;
}

/** The top bar's export control: a running export, a finished one (current or older), or the export button. */
export function ExportControl({ job, project, disabled, bridge, runBusy, startExport, dismiss }: ExportControlProps) {
    if (!job || !project) {
        return (
            <button type="button" className="export-button" disabled={disabled} onClick={startExport}>
                {translate("导出视频")}
            </button>
        );
    }
    const revision = job.projectRevision;
    if (job.status === "running") {
        const percent = Math.round(job.progress * 100);
        return (
            <div className="export-control export-control--running flex items-center">
                <button type="button" className="export-progress relative overflow-hidden" title={translate("正在导出项目 v{0}", { 0: revision })}>
                    <span className="export-progress__fill" style={{ width: `${percent}%` }} aria-hidden="true" />
                    <span className="spinner" aria-hidden="true" />
                    <span className="relative">
                        {translate("导出中 v")}
                        {revision} · {percent}%
                    </span>
                </button>
                <button
                    type="button"
                    title={translate("取消导出")}
                    aria-label={translate("取消导出")}
                    onClick={() => void runBusy(translate("取消导出"), () => bridge.cancelJob(job.id))}
                >
                    ×
                </button>
            </div>
        );
    }
    const output = job.output ?? "";
    const exported = job.renderRevision ?? job.projectRevision;
    const current = project.renderRevision ?? project.revision;
    if (exported !== current) {
        return (
            <div className="export-control export-control--stale flex items-center gap-2">
                <button type="button" title={output} onClick={() => void runBusy(translate("打开旧版文件位置"), () => bridge.reveal(output))}>
                    v{revision} {translate("文件")}
                </button>
                <button
                    type="button"
                    className="export-button"
                    disabled={disabled}
                    title={translate("当前项目为 v{0}，上次导出为 v{1}", { 0: project.revision, 1: revision })}
                    onClick={startExport}
                >
                    {translate("导出当前版本")}
                </button>
            </div>
        );
    }
    return (
        <div className="export-control export-control--done flex items-center">
            <button type="button" title={output} onClick={() => void runBusy(translate("打开文件位置"), () => bridge.reveal(output))}>
                <span aria-hidden="true">✓</span> v{revision} {translate("已导出 · 查看文件")}
            </button>
            <button type="button" title={translate("关闭")} aria-label={translate("关闭")} onClick={() => dismiss(job.id)}>
                ×
            </button>
        </div>
    );
}
