import { useFlows } from "../../commands/flows-context";
import { useInterfaceLocale } from "../../language/language";
import { readyNoticeVersion } from "../../store/update-state";
import { useAppVersion, useUpdateBlocked, useUpdateState } from "../../store/selectors";
import { UpdateDialog } from "./update-dialog";
import { UpdateNotice } from "./update-notice";
import "./updates.css";

/** The update controller's screens: the "ready" notice and the update dialog; nothing without an update flow. */
export function UpdateOverlay() {
    const { updates: flow } = useFlows();
    const state = useUpdateState();
    const appVersion = useAppVersion() ?? "";
    const blocked = useUpdateBlocked();
    useInterfaceLocale();
    if (!flow) return null;
    const noticeVersion = readyNoticeVersion(state);
    return (
        <>
            {noticeVersion && <UpdateNotice flow={flow} version={noticeVersion} />}
            {state.dialogOpen && <UpdateDialog flow={flow} state={state} appVersion={appVersion} blocked={blocked} />}
        </>
    );
}
