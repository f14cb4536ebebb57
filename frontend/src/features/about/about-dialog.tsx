import { translate, useInterfaceLocale } from "../../language/language";
import { taglineKey } from "../../language/message-table";
import { changePanels } from "../../store/app-store";
import { useAppVersion, usePanels } from "../../store/selectors";
import { appIconPath, brandDisplayName } from "../../ui/brand";
import { Dialog } from "../../ui/dialog";
import { Wordmark } from "../../ui/wordmark";
import "./about.css";
import { UpdateCheckButton } from "../updates/update-check-button";

/** The About dialog, opened from the menu: the icon, the wordmark, the version and a check for updates. */
export function AboutDialog() {
    const { aboutOpen } = usePanels();
    const version = useAppVersion();
    useInterfaceLocale();
    if (!aboutOpen) return null;
    const close = () => changePanels({ aboutOpen: false });
    return (
        <Dialog title={translate("关于 {0}", { 0: brandDisplayName })} closeTitle="关闭关于" size="small" className="about-dialog" onClose={close}>
            <div className="about-dialog__body">
                <img className="about-dialog__icon" src={appIconPath} width={96} height={96} alt="" draggable={false} />
                <Wordmark width={149} height={32} />
                <p className="about-dialog__tagline">{translate(taglineKey)}</p>
                <p className="about-dialog__version">
                    {version ? `v${version}` : ""}
                    <span className="about-dialog__channel">{translate("桌面预览版")}</span>
                </p>
            </div>
            <div className="dialog__actions about-dialog__actions">
                <UpdateCheckButton onClose={close} />
            </div>
        </Dialog>
    );
}
