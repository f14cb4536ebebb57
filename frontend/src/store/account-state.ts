// The account dialog's slice of the store: the account shown, the error
// line, the one browser login waiting for confirmation and where it was
// started from, the busy mark and whether the dialog is open.
import type { Account, PendingLogin } from "../model/account";

export interface AccountState {
    account?: Account;
    /** A message text (shown through the message table); empty for none. */
    error: string;
    pendingLogin?: PendingLogin;
    /** Who asked for the login: empty for the dialog itself, or "agent-picker". */
    loginSource: string;
    busy: boolean;
    open: boolean;
}

export const initialAccountState = (): AccountState => ({ error: "", loginSource: "", busy: false, open: false });
