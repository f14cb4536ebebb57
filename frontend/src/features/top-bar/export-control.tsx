import { useCommands } from "../../commands/commands-context";
import { translate } from "../../language/language";
import type { Job } from "../../model/job";
import { renderRevisionOf, type Project } from "../../model/project";
import { Spinner } from "../../ui/spinner";
import { CloseButton } from "../../ui/close-button";

interface ExportControlProps {
    job: Job | undefined;
    project: Project | undefined;
    disabled: boolean;
}

/** The top bar's export control: a running export, a finished one (current or older), or the export button. */
export function ExportControl({ job, project, disabled }: ExportControlProps) {
    const commands = useCommands();
    const startExport = () => void commands.startExport();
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
                <button
                    type="button"
                    className="export-progress relative overflow-hidden"
                    data-hint={translate("正在导出项目 v{0}", { 0: revision })}
                    aria-description={translate("正在导出项目 v{0}", { 0: revision })}
                >
                    <span className="export-progress__fill" style={{ width: `${percent}%` }} aria-hidden="true" />
                    <Spinner />
                    <span className="relative">
                        {translate("导出中 v")}
                        {revision} · {percent}%
                    </span>
                </button>
                <CloseButton title="取消导出" onClick={() => void commands.cancelJob("取消导出", job.id)} />
            </div>
        );
    }
    const output = job.output ?? "";
    const exported = job.renderRevision ?? job.projectRevision;
    if (exported !== renderRevisionOf(project)) {
        return (
            <div className="export-control export-control--stale flex items-center gap-2">
                <button type="button" data-hint={output} aria-description={output} onClick={() => void commands.reveal("打开旧版文件位置", output)}>
                    v{revision} {translate("文件")}
                </button>
                <button
                    type="button"
                    className="export-button"
                    disabled={disabled}
                    data-hint={translate("当前项目为 v{0}，上次导出为 v{1}", { 0: project.revision, 1: revision })}
                    aria-description={translate("当前项目为 v{0}，上次导出为 v{1}", { 0: project.revision, 1: revision })}
                    onClick={startExport}
                >
                    {translate("导出当前版本")}
                </button>
            </div>
        );
    }
    return (
        <div className="export-control export-control--done flex items-center">
            <button type="button" data-hint={output} aria-description={output} onClick={() => void commands.reveal("打开文件位置", output)}>
                <span aria-hidden="true">✓</span> v{revision} {translate("已导出 · 查看文件")}
            </button>
            <CloseButton title="关闭" onClick={() => commands.dismissJob(job.id)} />
        </div>
    );
}
