import { useFlows } from "../../commands/flows-context";
import { translate } from "../../language/language";
import type { AccountState } from "../../store/account-state";
import { Spinner } from "../../ui/spinner";

/** Not signed in: the code of a pending browser login, else the button that starts one. */
export function SignInPanel({ state }: { state: AccountState }) {
    const { account: flow } = useFlows();
    const { pendingLogin, busy } = state;
    if (pendingLogin) {
        return (
            <div className="account-pending">
                <p className="account-pending__hint">{translate("在官网确认验证码，完成登录")}</p>
                <p className="account-pending__code" aria-live="polite">
                    {pendingLogin.code ?? ""}
                </p>
                <p className="account-pending__waiting">
                    <Spinner />
                    {translate("等待浏览器确认…")}
                </p>
                <button type="button" onClick={() => void flow.openUrl(pendingLogin.url)}>
                    {translate("重新打开登录页面")}
                </button>
            </div>
        );
    }
    return (
        <div className="account-sign-in">
            <button type="button" className="primary" disabled={busy} onClick={() => void flow.startLogin()}>
                {busy && <Spinner />}
                {translate("在官网登录")}
            </button>
        </div>
    );
}
