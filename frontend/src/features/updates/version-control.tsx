import { useFlows } from "../../commands/flows-context";
import { translate } from "../../language/language";
import { requestUpdateCheck } from "../../store/app-store";
import { useAppVersion, useUpdateState } from "../../store/selectors";

const newerPhases: ReadonlySet<string> = new Set(["available", "downloading", "ready"]);

/** The version in the top bar; with an update flow a button that asks for a check, marked when a newer version is known. */
export function VersionControl() {
    const { updates } = useFlows();
    const { status } = useUpdateState();
    const appVersion = useAppVersion();
    if (!updates) return <span className="top-bar__version">v{appVersion}</span>;
    const newer = newerPhases.has(status.phase) && status.version ? status.version : "";
    return (
        <button
            type="button"
            className="top-bar__version version-control"
            data-hint={newer ? translate("新版 v{0} 可用", { 0: newer }) : translate("检查更新")}
            aria-description={newer ? translate("新版 v{0} 可用", { 0: newer }) : translate("检查更新")}
            onClick={requestUpdateCheck}
        >
            v{appVersion}
            {newer && <span className="version-control__mark" aria-hidden="true" />}
        </button>
    );
}
