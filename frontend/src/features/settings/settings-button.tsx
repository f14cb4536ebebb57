import { translate } from "../../language/language";
import { changePanels } from "../../store/app-store";
import { Icon } from "../../ui/icon";

/** The gear in the top bar that opens the settings. */
export function SettingsButton() {
    const title = translate("设置");
    return (
        <button type="button" data-hint={title} aria-label={title} onClick={() => changePanels({ settingsOpen: true })}>
            <Icon name="gear" />
        </button>
    );
}
