// The small form widgets of the generation forms: a labelled choice and a
// text area that grows between its row limits.
import { useId } from "react";
import { translate } from "../../language/language";

export interface Choice<T extends string | number> {
    value: T;
    label: string;
}

interface ChoiceFieldProps<T extends string | number> {
    label: string;
    value: T | undefined;
    choices: readonly Choice<T>[];
    onChange: (value: T) => void;
    disabled?: boolean;
    /** Takes a whole row of the grid: for choices with long labels. */
    wide?: boolean;
}

/** A labelled select; `label` and the choices' labels are shown as given. */
export function ChoiceField<T extends string | number>({ label, value, choices, onChange, disabled, wide }: ChoiceFieldProps<T>) {
    const id = useId();
    return (
        <div className={wide ? "generation-field generation-field--wide" : "generation-field"}>
            <label htmlFor={id}>{label}</label>
            <select
                id={id}
                value={value === undefined ? "" : String(value)}
                disabled={disabled}
                onChange={(event) => {
                    const chosen = choices.find((choice) => String(choice.value) === event.target.value);
                    if (chosen) onChange(chosen.value);
                }}
            >
                {value === undefined && <option value="" />}
                {choices.map((choice) => (
                    <option key={String(choice.value)} value={String(choice.value)}>
                        {choice.label}
                    </option>
                ))}
            </select>
        </div>
    );
}

interface YesNoFieldProps {
    label: string;
    yes: Choice<string>;
    no: Choice<string>;
    value: boolean;
    onChange: (value: boolean) => void;
    disabled?: boolean;
}

/** A whole-row choice between two labelled values that stand for yes and no. */
export function YesNoField({ label, yes, no, value, onChange, disabled }: YesNoFieldProps) {
    return (
        <ChoiceField
            label={label}
            wide
            value={value ? yes.value : no.value}
            choices={[yes, no]}
            disabled={disabled}
            onChange={(chosen) => onChange(chosen === yes.value)}
        />
    );
}

interface TextFieldProps {
    label: string;
    value: string;
    onChange: (value: string) => void;
    minRows: number;
    maxRows: number;
    maxLength: number;
    placeholder?: string;
    disabled?: boolean;
}

/** A labelled text area of `minRows` to `maxRows` rows, as its text needs. */
export function TextField({ label, value, onChange, minRows, maxRows, maxLength, placeholder, disabled }: TextFieldProps) {
    const id = useId();
    const rows = Math.min(maxRows, Math.max(minRows, value.split("\n").length));
    return (
        <div className="generation-field">
            <label htmlFor={id}>{label}</label>
            <textarea
                id={id}
                rows={rows}
                value={value}
                maxLength={maxLength}
                placeholder={placeholder}
                disabled={disabled}
                onChange={(event) => onChange(event.target.value)}
            />
        </div>
    );
}

export const imageRatios = ["16:9", "9:16", "1:1", "4:3", "3:4"];
export const imageCounts = [1, 2, 3, 4];

const qualityLabels: Record<string, string> = { low: "低", medium: "标准", high: "高", xhigh: "超高", max: "最高" };
export const qualityLabel = (quality: string) => (qualityLabels[quality] ? translate(qualityLabels[quality]) : quality);

export const plainChoices = <T extends string | number>(values: readonly T[], label: (value: T) => string = String): Choice<T>[] =>
    values.map((value) => ({ value, label: label(value) }));
