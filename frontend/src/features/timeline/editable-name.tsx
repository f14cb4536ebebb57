// A row's name that becomes a field when clicked: Enter commits, Esc reverts.
import { useState } from "react";
import { translate } from "../../language/language";
import { renamedTo } from "./edits/track-edits";

interface EditableNameProps {
    name: string;
    /** Shown after the name, e.g. that the track is hidden. */
    suffix?: string;
    fieldLabel: string;
    title: string;
    disabled: boolean;
    onRename: (name: string) => void;
}

export function EditableName({ name, suffix = "", fieldLabel, title, disabled, onRename }: EditableNameProps) {
    const [draft, setDraft] = useState<string>();
    if (draft === undefined)
        return (
            <button
                type="button"
                className="timeline-head__name"
                data-hint={translate(title)}
                aria-description={translate(title)}
                disabled={disabled}
                onClick={() => setDraft(name)}
            >
                <span className="truncate">{name}</span>
                {suffix && <span className="timeline-head__suffix">{suffix}</span>}
            </button>
        );
    const finish = (commit: boolean) => {
        const next = commit ? renamedTo(draft, name) : undefined;
        setDraft(undefined);
        if (next) onRename(next);
    };
    return (
        <input
            className="timeline-head__field"
            aria-label={translate(fieldLabel)}
            value={draft}
            maxLength={80}
            autoFocus
            onChange={(event) => setDraft(event.target.value)}
            onBlur={() => finish(true)}
            onKeyDown={(event) => {
                if (event.key === "Enter") finish(true);
                if (event.key === "Escape") finish(false);
                event.stopPropagation();
            }}
        />
    );
}
