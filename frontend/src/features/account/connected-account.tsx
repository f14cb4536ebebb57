import { useFlows } from "../../commands/flows-context";
import { translate, useInterfaceLocale } from "../../language/language";
import { accountDisplayName, accountPageUrl, avatarLetter, balanceText, secondaryEmail } from "../../model/account";
import type { AccountState } from "../../store/account-state";
import { brandWebsite } from "../../ui/brand";
import { Icon } from "../../ui/icon";

const websiteLinks = [
    { path: "/settings", title: "账户中心", detail: "管理个人资料与订阅" },
    { path: "/settings/credits", title: "积分记录", detail: "查看积分收支记录" },
] as const;

/** The signed-in account: who, the credits, the website pages and the sign-out. */
export function ConnectedAccount({ state }: { state: AccountState }) {
    const { account: flow } = useFlows();
    const locale = useInterfaceLocale();
    const { account, busy } = state;
    const openPage = (path: string) => void flow.openUrl(accountPageUrl(account, brandWebsite, locale, path));
    const letter = avatarLetter(account);
    const email = secondaryEmail(account);
    return (
        <div className="account-connected">
            <div className="account-profile">
                <span className="account-avatar" aria-hidden="true">
                    {letter || <Icon name="account" size={20} />}
                </span>
                <div className="account-profile__names">
                    <span className="account-profile__name">{accountDisplayName(account) || translate("账户")}</span>
                    {email && <span className="account-profile__email">{email}</span>}
                </div>
            </div>
            <div className="account-credits">
                <div className="account-credits__figures">
                    <span className="account-credits__label">{translate("可用积分")}</span>
                    <span className="account-credits__balance">
                        <strong>{balanceText(account, locale)}</strong> {translate("积分")}
                    </span>
                </div>
                <button type="button" className="primary" onClick={() => openPage("/pricing")}>
                    {translate("查看套餐")}
                </button>
            </div>
            <div className="account-links">
                {websiteLinks.map((link) => (
                    <button key={link.path} type="button" className="account-link" onClick={() => openPage(link.path)}>
                        <span className="account-link__texts">
                            <span className="account-link__title">{translate(link.title)}</span>
                            <span className="account-link__detail">{translate(link.detail)}</span>
                        </span>
                        <Icon name="external" />
                    </button>
                ))}
            </div>
            <div className="dialog__actions">
                <button type="button" className="account-sign-out" disabled={busy} onClick={() => void flow.signOut()}>
                    {translate("退出登录")}
                </button>
            </div>
        </div>
    );
}
