// The labelled inputs the template editor's fields are made of.
import { useState, type ReactNode } from "react";
import { translate } from "../../language/language";

interface TextInputProps {
    label: string;
    value: string;
    maxLength: number;
    onChange: (value: string) => void;
    placeholder?: string;
    disabled: boolean;
    /** Already translated: built labels carry a row number. */
    shownLabel?: string;
}

export function TextInput({ label, value, maxLength, onChange, placeholder, disabled, shownLabel }: TextInputProps) {
    return (
        <label className="field">
            <span className="field__label">{shownLabel ?? translate(label)}</span>
            <input
                value={value}
                maxLength={maxLength}
                placeholder={placeholder && translate(placeholder)}
                disabled={disabled}
                onChange={(event) => onChange(event.target.value)}
            />
        </label>
    );
}

interface NumberInputProps {
    label: string;
    value: number;
    /** Receives the number and the text as typed (NaN when it is no number). */
    onChange: (value: number, typed: string) => void;
    min?: number;
    max?: number;
    step?: number | "any";
    disabled: boolean;
    shownLabel?: string;
}

/** A number field that keeps what is typed, so that "2." or an empty field is not rewritten mid-typing. */
export function NumberInput({ label, value, onChange, min, max, step = "any", disabled, shownLabel }: NumberInputProps) {
    const [typed, setTyped] = useState(String(value));
    const shown = Number(typed) === value ? typed : String(value);
    return (
        <label className="field">
            <span className="field__label">{shownLabel ?? translate(label)}</span>
            <input
                type="number"
                value={Number.isFinite(value) ? shown : typed}
                min={min}
                max={max}
                step={step}
                disabled={disabled}
                onChange={(event) => {
                    setTyped(event.target.value);
                    onChange(event.target.value.trim() === "" ? Number.NaN : Number(event.target.value), event.target.value);
                }}
            />
        </label>
    );
}

interface ChoiceInputProps<T extends string> {
    label: string;
    value: T;
    choices: readonly (readonly [T, string])[];
    onChange: (value: T) => void;
    disabled: boolean;
}

export function ChoiceInput<T extends string>({ label, value, choices, onChange, disabled }: ChoiceInputProps<T>) {
    return (
        <label className="field">
            <span className="field__label">{translate(label)}</span>
            <select value={value} disabled={disabled} onChange={(event) => onChange(event.target.value as T)}>
                {choices.map(([choice, text]) => (
                    <option key={choice} value={choice}>
                        {translate(text)}
                    </option>
                ))}
            </select>
        </label>
    );
}

export function FieldGroup({ heading, children }: { heading?: string; children: ReactNode }) {
    return (
        <fieldset className="template-editor__group">
            {heading && <legend>{translate(heading)}</legend>}
            {children}
        </fieldset>
    );
}
