import { translate } from "../../language/language";
import { requestUpdateCheck } from "../../store/app-store";

/** "检查更新" in a dialog: closes the dialog first, so the update screen it opens stands alone. */
export function UpdateCheckButton({ onClose }: { onClose: () => void }) {
    return (
        <button
            type="button"
            onClick={() => {
                onClose();
                requestUpdateCheck();
            }}
        >
            {translate("检查更新")}
        </button>
    );
}
