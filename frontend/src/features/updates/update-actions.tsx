import { translate } from "../../language/language";
import { runningPhases } from "../../model/update-status";
import type { UpdateFlow } from "../../store/update-sync";

interface UpdateActionsProps {
    flow: UpdateFlow;
    phase: string;
    running: boolean;
    blocked: boolean;
}

/** The dialog's buttons: close, cancel a download, and the one next step the phase offers. */
export function UpdateActions({ flow, phase, running, blocked }: UpdateActionsProps) {
    const downloading = phase === "downloading";
    const stepRunning = running || runningPhases.has(phase);
    return (
        <div className="dialog__actions">
            <button type="button" disabled={phase === "installing"} onClick={flow.closeDialog}>
                {translate(downloading ? "后台下载" : "稍后")}
            </button>
            {downloading && (
                <button type="button" onClick={() => void flow.cancelDownload()}>
                    {translate("取消下载")}
                </button>
            )}
            {phase === "available" ? (
                <button type="button" className="primary" disabled={stepRunning} onClick={flow.download}>
                    {translate("下载更新")}
                </button>
            ) : phase === "ready" ? (
                <button type="button" className="primary" disabled={blocked || stepRunning} onClick={() => void flow.install()}>
                    {translate("安装并重启")}
                </button>
            ) : runningPhases.has(phase) ? null : (
                <button type="button" className="primary" disabled={running} onClick={() => flow.check(true)}>
                    {translate("检查更新")}
                </button>
            )}
        </div>
    );
}
