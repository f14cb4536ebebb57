import { useFlows } from "../../commands/flows-context";
import { translate, translateMessage, useInterfaceLocale } from "../../language/language";
import { useAccountState } from "../../store/selectors";
import { brandDisplayName } from "../../ui/brand";
import { Dialog } from "../../ui/dialog";
import { ConnectedAccount } from "./connected-account";
import { SignInPanel } from "./sign-in-panel";
import "./account.css";

/** The account dialog: the signed-in account, or the browser login. */
export function AccountDialog() {
    const state = useAccountState();
    const { account: flow } = useFlows();
    useInterfaceLocale();
    if (!state.open) return null;
    const connected = state.account?.connected === true;
    return (
        <Dialog
            title={connected ? translate("账户") : translate("登录 {0}", { 0: brandDisplayName })}
            description={translate("同一账户，使用 Agent 和生成积分。")}
            closeTitle="关闭"
            size="small"
            className="account-dialog"
            onClose={flow.close}
        >
            {connected ? <ConnectedAccount state={state} /> : <SignInPanel state={state} />}
            {state.error && (
                <p className="form-error dialog__error" role="alert">
                    {translateMessage(state.error)}
                </p>
            )}
        </Dialog>
    );
}
