// The banner of a failed or stopped turn: its text (unless the last reply
// already shows the failure), "重新发送" and "编辑消息".
import { translate } from "../../language/language";
import { failureWording } from "./model-error";

interface ErrorBannerProps {
    text: string;
    /** The last message shows the failure itself. */
    textShown: boolean;
    retryDisabled: boolean;
    onRetry: () => void;
    onEdit: () => void;
}

export function ErrorBanner({ text, textShown, retryDisabled, onRetry, onEdit }: ErrorBannerProps) {
    return (
        <div className="error-banner" role="alert">
            {!textShown && <p className="error-banner__text">{failureWording(text)}</p>}
            <div className="error-banner__actions">
                <button type="button" disabled={retryDisabled} onClick={onRetry}>
                    {translate("重新发送")}
                </button>
                <button type="button" onClick={onEdit}>
                    {translate("编辑消息")}
                </button>
            </div>
        </div>
    );
}
