import { translate, translateMessage } from "../../language/language";
import { downloadPercent, downloadProgressText, runningPhases, versionedPhases } from "../../model/update-status";
import type { UpdateFlow } from "../../store/update-sync";
import type { UpdateState } from "../../store/update-state";
import { Dialog } from "../../ui/dialog";
import { ProgressBar } from "../../ui/progress-bar";
import { Spinner } from "../../ui/spinner";
import { UpdateActions } from "./update-actions";
import { phaseTexts } from "./update-texts";

interface UpdateDialogProps {
    flow: UpdateFlow;
    state: UpdateState;
    appVersion: string;
    blocked: boolean;
}

/** "软件更新": the phase, the notes, the download's progress, the error and the next step. */
export function UpdateDialog({ flow, state, appVersion, blocked }: UpdateDialogProps) {
    const { status } = state;
    const phase = status.phase;
    const version = versionedPhases.has(phase) && status.version ? ` · v${status.version}` : "";
    const percent = downloadPercent(status);
    const error = status.error || state.localError;
    return (
        <Dialog
            title={translate("软件更新")}
            description={translate("当前版本 v{0}", { 0: appVersion })}
            closeTitle="关闭提示"
            className="update-dialog"
            canClose={() => phase !== "installing"}
            onClose={flow.closeDialog}
        >
            <div className="update-dialog__body">
                <p className="update-dialog__phase" aria-live="polite">
                    {runningPhases.has(phase) && <Spinner />}
                    {translate(phaseTexts[phase] ?? phaseTexts.idle)}
                    {version}
                </p>
                {status.notes && <p className="update-dialog__notes">{status.notes}</p>}
                {phase === "downloading" && (
                    <div className="update-dialog__progress">
                        {percent !== undefined && <ProgressBar value={percent / 100} label={translate("下载进度")} />}
                        <span className="update-dialog__progress-text">{downloadProgressText(status)}</span>
                        <p className="update-dialog__hint">{translate("关闭此窗口不会中断下载，你可以继续剪辑。下载完成后会提醒你。")}</p>
                    </div>
                )}
                {error && (
                    <p className="form-error dialog__error" role="alert">
                        {translateMessage(error)}
                    </p>
                )}
                {phase === "ready" && (
                    <p className="update-dialog__hint">
                        {translate(blocked ? "请先保存编辑内容，并等待当前任务完成后安装。" : "安装更新将关闭并重新启动 Vantrel。")}
                    </p>
                )}
            </div>
            <UpdateActions flow={flow} phase={phase} running={state.running} blocked={blocked} />
        </Dialog>
    );
}
