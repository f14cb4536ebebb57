import type { ReactNode } from "react";
import { translate } from "../../language/language";

interface SettingsRowProps {
    /** Page texts. */
    title: string;
    detail: string;
    /** The control the title labels, when there is one. */
    controlId?: string;
    /** Controls beneath the texts, for wide ones. */
    stacked?: boolean;
    children: ReactNode;
}

/** One row of the settings: its title and description, and its controls at the end. */
export function SettingsRow({ title, detail, controlId, stacked = false, children }: SettingsRowProps) {
    return (
        <section className={`settings-row${stacked ? " settings-row--stacked" : ""}`}>
            <div className="settings-row__texts">
                {controlId ? (
                    <label className="settings-row__title" htmlFor={controlId}>
                        {translate(title)}
                    </label>
                ) : (
                    <h3 className="settings-row__title">{translate(title)}</h3>
                )}
                <p className="settings-description">{translate(detail)}</p>
            </div>
            <div className="settings-row__controls">{children}</div>
        </section>
    );
}
