import { translate } from "../../language/language";
import type { UpdateFlow } from "../../store/update-sync";
import { CloseButton } from "../../ui/close-button";

/** The notice that a downloaded update waits to be installed. */
export function UpdateNotice({ flow, version }: { flow: UpdateFlow; version: string }) {
    return (
        <div className="update-notice floating" role="status">
            <span className="update-notice__text">{translate("新版 v{0} 已下载，可在方便时安装。", { 0: version })}</span>
            <button type="button" className="primary" onClick={flow.openDialog}>
                {translate("查看更新")}
            </button>
            <CloseButton title="关闭提示" onClick={flow.dismissNotice} />
        </div>
    );
}
