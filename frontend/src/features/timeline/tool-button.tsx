import { translate } from "../../language/language";
import { Icon, type IconName } from "../../ui/icon";

/** A square button of the timeline's tool row, its label as its hint. */
export function ToolButton({ label, icon, disabled, onClick }: { label: string; icon: IconName; disabled?: boolean; onClick: () => void }) {
    return (
        <button type="button" className="timeline-tool" data-hint={translate(label)} aria-label={translate(label)} disabled={disabled} onClick={onClick}>
            <Icon name={icon} />
        </button>
    );
}
