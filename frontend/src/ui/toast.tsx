import { translateMessage } from "../language/language";
import { CloseButton } from "./close-button";
import "./floating.css";

/** The failure toast: the backend's message in the interface language, and a close mark. */
export function Toast({ notice, onClose }: { notice: string; onClose: () => void }) {
    if (!notice) return null;
    return (
        <div className="toast floating" role="alert">
            <span className="toast-text">{translateMessage(notice)}</span>
            <CloseButton title="关闭提示" onClick={onClose} />
        </div>
    );
}
