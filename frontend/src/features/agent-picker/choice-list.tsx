// A single-choice list of a menu, and a row that opens one beneath it.
import { useState, type ReactNode } from "react";

export interface ListedChoice {
    value: string;
    /** As shown: already translated where it is a page text. */
    name: string;
    description?: string;
    disabled?: boolean;
    /** A short word after the name, such as "not enabled yet". */
    tag?: string;
    /** Something drawn before the name. */
    lead?: ReactNode;
    data?: Record<`data-${string}`, string>;
}

interface ChoiceListProps {
    label: string;
    choices: readonly ListedChoice[];
    current?: string;
    disabled?: boolean;
    onChoose: (value: string) => void;
}

export function ChoiceList({ label, choices, current, disabled = false, onChoose }: ChoiceListProps) {
    return (
        <div className="choice-list" role="group" aria-label={label}>
            {choices.map((choice) => (
                <button
                    key={choice.value}
                    type="button"
                    role="menuitemradio"
                    className="choice-list__item"
                    aria-checked={choice.value === current}
                    disabled={disabled || choice.disabled}
                    data-hint={choice.description || undefined}
                    aria-description={choice.description || undefined}
                    onClick={() => onChoose(choice.value)}
                    {...choice.data}
                >
                    {choice.lead}
                    <span className="choice-list__text">
                        <span className="choice-list__name">
                            {choice.name}
                            {choice.tag && <span className="choice-list__tag">{choice.tag}</span>}
                        </span>
                        {choice.description && <span className="choice-list__description">{choice.description}</span>}
                    </span>
                    <span className="choice-list__check" aria-hidden="true">
                        {choice.value === current ? "✓" : ""}
                    </span>
                </button>
            ))}
        </div>
    );
}

interface SubmenuRowProps extends ChoiceListProps {
    /** The current choice's name, shown on the row. */
    shown: string;
}

/** A row naming a setting and its current choice; it opens the choices beneath it. */
export function SubmenuRow({ label, shown, ...list }: SubmenuRowProps) {
    const [open, setOpen] = useState(false);
    return (
        <div className="submenu">
            <button type="button" role="menuitem" className="submenu__row" aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>
                <span className="submenu__label">{label}</span>
                <span className="submenu__value">{shown}</span>
                <span className="submenu__arrow" aria-hidden="true">
                    {open ? "⌃" : "⌄"}
                </span>
            </button>
            {open && <ChoiceList label={label} {...list} />}
        </div>
    );
}
