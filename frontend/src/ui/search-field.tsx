import { Icon } from "./icon";

interface SearchFieldProps {
    className: string;
    value: string;
    /** Already translated: the placeholder and the field's name. */
    label: string;
    onChange: (value: string) => void;
}

/** A search box with its icon, named by its placeholder. */
export function SearchField({ className, value, label, onChange }: SearchFieldProps) {
    return (
        <label className={className}>
            <Icon name="search" />
            <input type="search" value={value} placeholder={label} aria-label={label} onChange={(event) => onChange(event.target.value)} />
        </label>
    );
}
