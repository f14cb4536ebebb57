// The choices that the image editor and a reply's parameter card both show:
// the model, the ratio and the count, and those a model may offer, shown
// only when it offers them.
import { translate } from "../../language/language";
import type { GenerationInput, GenerationModel } from "../../model/generation";
import { ChoiceField, imageCounts, plainChoices, qualityLabel, type Choice } from "./form-fields";

interface InputFieldProps {
    input: GenerationInput;
    disabled: boolean;
    onChange: (update: Partial<GenerationInput>) => void;
}

interface ModelOptionFieldProps extends InputFieldProps {
    model: GenerationModel | undefined;
}

/** `label` (already translated) names the field; the forms word it each their own way. */
type LabelledFieldProps = InputFieldProps & { label: string };

/** The catalogue's models as choices, by name. */
export const modelChoices = (models: readonly GenerationModel[]): Choice<string>[] =>
    models.map((candidate) => ({ value: candidate.id, label: candidate.name ?? candidate.id }));

interface ModelFieldProps {
    label: string;
    /** The model shown as chosen; none: an empty choice. */
    value: string | undefined;
    choices: readonly Choice<string>[];
    disabled: boolean;
    onChange: (update: Partial<GenerationInput>) => void;
}

export function ModelField({ label, value, choices, disabled, onChange }: ModelFieldProps) {
    return <ChoiceField label={label} value={value} choices={choices} disabled={disabled} onChange={(modelId) => onChange({ modelId })} />;
}

export function RatioField({ label, ratios, input, disabled, onChange }: LabelledFieldProps & { ratios: readonly string[] }) {
    return (
        <ChoiceField
            label={label}
            value={input.aspectRatio}
            choices={plainChoices(ratios)}
            disabled={disabled}
            onChange={(aspectRatio) => onChange({ aspectRatio })}
        />
    );
}

export function ImageCountField({ label, input, disabled, onChange }: LabelledFieldProps) {
    return (
        <ChoiceField
            label={label}
            value={input.imageCount}
            choices={plainChoices(imageCounts)}
            disabled={disabled}
            onChange={(imageCount) => onChange({ imageCount })}
        />
    );
}

export function ResolutionField({ model, input, disabled, onChange }: ModelOptionFieldProps) {
    if (!model?.resolutions?.length) return null;
    return (
        <ChoiceField
            label={translate("分辨率")}
            value={input.resolution}
            choices={plainChoices(model.resolutions)}
            disabled={disabled}
            onChange={(resolution) => onChange({ resolution })}
        />
    );
}

export function QualityField({ model, input, disabled, onChange }: ModelOptionFieldProps) {
    if (!model?.qualities?.length) return null;
    return (
        <ChoiceField
            label={translate("画质")}
            value={input.quality}
            choices={plainChoices(model.qualities, qualityLabel)}
            disabled={disabled}
            onChange={(quality) => onChange({ quality })}
        />
    );
}

/** `unsetAsOpaque`: an input without a background shows "普通背景" rather than no choice. */
export function BackgroundField({ model, input, disabled, onChange, unsetAsOpaque }: ModelOptionFieldProps & { unsetAsOpaque?: boolean }) {
    if (!model?.transparentBackground) return null;
    return (
        <ChoiceField
            label={translate("背景")}
            wide
            value={unsetAsOpaque ? (input.background ?? "opaque") : input.background}
            choices={[
                { value: "opaque", label: translate("普通背景") },
                { value: "transparent", label: translate("透明背景") },
            ]}
            disabled={disabled}
            onChange={(background) => onChange({ background })}
        />
    );
}
