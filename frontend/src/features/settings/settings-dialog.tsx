import { useEffect, useState } from "react";
import type { Bridge } from "../../bridge/bridge";
import { stripInvokeError } from "../../failures/failure-text";
import { translate, translateMessage, useInterfaceLocale } from "../../language/language";
import { LanguageSelector } from "../../language/language-selector";
import { changePanels } from "../../store/app-store";
import { useAppVersion, usePanels } from "../../store/selectors";
import { Dialog } from "../../ui/dialog";
import { ProjectLocationRow } from "./project-location-row";
import { SettingsRow } from "./settings-row";
import { UpdateCheckButton } from "../updates/update-check-button";
import "./settings.css";

/** The settings dialog. It lives with the frame, so the analytics choice is read once; the rest is read at each opening. */
export function SettingsDialog({ bridge }: { bridge: Bridge }) {
    const { settingsOpen } = usePanels();
    // On until the backend answers: the backend's own default.
    const [analyticsEnabled, setAnalyticsEnabled] = useState(true);
    useEffect(() => {
        bridge.analyticsPreference().then(
            (answer) => setAnalyticsEnabled(answer.enabled),
            () => undefined,
        );
    }, [bridge]);
    if (!settingsOpen) return null;
    return <OpenSettings bridge={bridge} analyticsEnabled={analyticsEnabled} onAnalyticsChanged={setAnalyticsEnabled} />;
}

interface OpenSettingsProps {
    bridge: Bridge;
    analyticsEnabled: boolean;
    onAnalyticsChanged: (enabled: boolean) => void;
}

/** The open dialog; made afresh at each opening, so its error and storage start empty. */
function OpenSettings({ bridge, analyticsEnabled, onAnalyticsChanged }: OpenSettingsProps) {
    useInterfaceLocale();
    const version = useAppVersion();
    const [error, setError] = useState("");
    const [savingAnalytics, setSavingAnalytics] = useState(false);
    const close = () => changePanels({ settingsOpen: false });
    const showError = (failure: unknown) => setError(stripInvokeError(failure));

    const changeAnalytics = async (enabled: boolean) => {
        setSavingAnalytics(true);
        try {
            onAnalyticsChanged((await bridge.setAnalyticsPreference(enabled)).enabled);
        } catch (failure) {
            showError(failure);
        } finally {
            setSavingAnalytics(false);
        }
    };

    return (
        <Dialog title={translate("设置")} description={translate("管理应用偏好")} closeTitle="关闭" className="settings-dialog" onClose={close}>
            <div className="settings-rows">
                <SettingsRow title="界面语言" detail="立即生效，自动保存">
                    <LanguageSelector />
                </SettingsRow>
                <ProjectLocationRow bridge={bridge} onError={showError} />
                <SettingsRow title="使用情况统计" detail="分享功能使用与操作结果，帮助改进产品；不上传素材或对话内容。" controlId="settings-analytics">
                    <input
                        id="settings-analytics"
                        type="checkbox"
                        className="settings-switch"
                        checked={analyticsEnabled}
                        disabled={savingAnalytics}
                        onChange={(event) => void changeAnalytics(event.target.checked)}
                    />
                </SettingsRow>
                {version && (
                    <SettingsRow title="版本" detail={version}>
                        <UpdateCheckButton onClose={close} />
                    </SettingsRow>
                )}
            </div>
            {error && (
                <p className="form-error dialog__error" role="alert">
                    {translateMessage(error)}
                </p>
            )}
        </Dialog>
    );
}
