// The update controller's slice of the store and the rules read from it:
// when a download starts by itself and when the "ready" notice shows.
import { initialUpdateStatus, type UpdateStatus } from "../model/update-status";

export interface UpdateState {
    status: UpdateStatus;
    /** An update operation is in flight; at most one runs. */
    running: boolean;
    /** The last operation's failure; it also holds automatic downloads back. */
    localError: string;
    dialogOpen: boolean;
    /** When the last check started (ms since the epoch; 0 before the first). */
    lastCheck: number;
    /** The version whose "ready" notice the user closed. */
    dismissedVersion: string;
    /** Versions already downloaded in this page's life, automatically or by the user. */
    downloaded: ReadonlySet<string>;
    /** Each increase asks for a visible check. */
    requests: number;
}

export const initialUpdateState = (): UpdateState => ({
    status: initialUpdateStatus,
    running: false,
    localError: "",
    dialogOpen: false,
    lastCheck: 0,
    dismissedVersion: "",
    downloaded: new Set(),
    requests: 0,
});

/** The version to download by itself now, if any: once per version, never while an error stands. */
export function automaticDownloadVersion(state: UpdateState): string | undefined {
    const { status } = state;
    if (state.running || status.phase !== "available" || !status.version || status.error || state.localError) return undefined;
    return state.downloaded.has(status.version) ? undefined : status.version;
}

/** The version the "ready" notice names, while it shows. */
export function readyNoticeVersion(state: UpdateState): string | undefined {
    const { status } = state;
    if (state.dialogOpen || status.phase !== "ready" || !status.version || status.version === state.dismissedVersion) return undefined;
    return status.version;
}
