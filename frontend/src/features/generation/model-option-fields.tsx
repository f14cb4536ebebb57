// The choices a model may offer, shown only when it offers them: the same in
// the image editor and in a reply's parameter card.
import { translate } from "../../language/language";
import type { GenerationInput, GenerationModel } from "../../model/generation";
import { ChoiceField, plainChoices, qualityLabel, type Choice } from "./form-fields";

interface ModelOptionFieldProps {
    model: GenerationModel | undefined;
    input: GenerationInput;
    disabled: boolean;
    onChange: (update: Partial<GenerationInput>) => void;
}

/** The catalogue's models as choices, by name. */
export const modelChoices = (models: readonly GenerationModel[]): Choice<string>[] =>
    models.map((candidate) => ({ value: candidate.id, label: candidate.name ?? candidate.id }));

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
