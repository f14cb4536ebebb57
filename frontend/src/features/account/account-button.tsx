import { useFlows } from "../../commands/flows-context";
import { translate, useInterfaceLocale } from "../../language/language";
import { balanceText } from "../../model/account";
import { useAccountState } from "../../store/selectors";
import { Icon } from "../../ui/icon";
import "./account.css";

/** The top bar's account button: the balance when connected, else "登录". */
export function AccountButton() {
    const { account, busy } = useAccountState();
    const { account: flow } = useFlows();
    const locale = useInterfaceLocale();
    const connected = account?.connected === true;
    return (
        <button
            type="button"
            className="account-button"
            data-hint={translate(connected ? "账户" : "登录")}
            aria-description={translate(connected ? "账户" : "登录")}
            disabled={busy}
            onClick={flow.open}
        >
            <Icon name="account" />
            <span>{connected ? translate("{0} 积分", { 0: balanceText(account, locale) }) : translate("登录")}</span>
        </button>
    );
}
