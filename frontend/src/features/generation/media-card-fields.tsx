import { translate } from "../../language/language";
import type { Asset } from "../../model/asset";
import { durationFixedByModel, type GenerationInput, type GenerationModel, type MediaType } from "../../model/generation";
import { ChoiceField, imageRatios, plainChoices, TextField, YesNoField } from "./form-fields";
import { BackgroundField, ImageCountField, ModelField, modelChoices, QualityField, RatioField, ResolutionField } from "./model-option-fields";
import { ReferencePicker } from "./reference-picker";

interface MediaCardFieldsProps {
    mediaType: MediaType;
    input: GenerationInput;
    models: readonly GenerationModel[];
    assets: readonly Asset[];
    disabled: boolean;
    onChange: (update: Partial<GenerationInput>) => void;
    onAddReference: (assetId: string) => void;
    onRemoveReference: (id: string) => void;
}

/** The card's fields: those the chosen model offers. */
export function MediaCardFields({ mediaType, input, models, assets, disabled, onChange, onAddReference, onRemoveReference }: MediaCardFieldsProps) {
    const model = models.find((candidate) => candidate.id === input.modelId);
    const image = mediaType === "image";
    const references = input.referenceIds ?? [];
    const seconds = (value: number) => `${value} ${translate("秒")}`;
    return (
        <>
            <TextField
                label={translate("生成描述")}
                value={input.prompt}
                minRows={3}
                maxRows={8}
                maxLength={image ? 4000 : 2000}
                disabled={disabled}
                onChange={(prompt) => onChange({ prompt })}
            />
            <div className="generation-grid">
                <ModelField label={translate("模型")} value={model?.id} choices={modelChoices(models)} disabled={disabled} onChange={onChange} />
                {(image || Boolean(model?.aspectRatios?.length)) && (
                    <RatioField
                        label={translate("比例")}
                        ratios={image ? imageRatios : (model?.aspectRatios ?? [])}
                        input={input}
                        disabled={disabled}
                        onChange={onChange}
                    />
                )}
                <ResolutionField model={model} input={input} disabled={disabled} onChange={onChange} />
                {model?.durations?.length ? (
                    <ChoiceField
                        label={translate("时长")}
                        value={input.duration}
                        choices={plainChoices(model.durations, seconds)}
                        disabled={disabled || durationFixedByModel(model.id, input.resolution)}
                        onChange={(duration) => onChange({ duration })}
                    />
                ) : null}
                {image && <ImageCountField label={translate("张数")} input={input} disabled={disabled} onChange={onChange} />}
                <QualityField model={model} input={input} disabled={disabled} onChange={onChange} />
                <BackgroundField model={model} input={input} disabled={disabled} onChange={onChange} />
                {model?.audio === "optional" && (
                    <YesNoField
                        label={translate("视频声音")}
                        yes={{ value: "on", label: translate("包含声音") }}
                        no={{ value: "off", label: translate("无声") }}
                        value={Boolean(input.generateAudio)}
                        disabled={disabled}
                        onChange={(generateAudio) => onChange({ generateAudio })}
                    />
                )}
                {model?.supportsInstrumental && (
                    <YesNoField
                        label={translate("音乐类型")}
                        yes={{ value: "instrumental", label: translate("纯音乐") }}
                        no={{ value: "vocals", label: translate("带人声") }}
                        value={Boolean(input.instrumental)}
                        disabled={disabled}
                        onChange={(instrumental) => onChange({ instrumental })}
                    />
                )}
            </div>
            {model?.supportsLyrics && input.instrumental === false && (
                <TextField
                    label={translate("歌词")}
                    value={input.lyrics ?? ""}
                    minRows={3}
                    maxRows={6}
                    maxLength={3500}
                    disabled={disabled}
                    onChange={(lyrics) => onChange({ lyrics })}
                />
            )}
            {model?.maxReferences ? (
                <ReferencePicker
                    heading={translate(mediaType === "video" ? "首帧参考图" : "参考图")}
                    referenceIds={references}
                    max={model.maxReferences}
                    assets={assets}
                    disabled={disabled}
                    onAdd={onAddReference}
                    onRemove={onRemoveReference}
                />
            ) : null}
            {mediaType === "video" && references.length > 0 && <p className="generation-note">{translate("画幅可能跟随参考图")}</p>}
            {model?.id === "lyria-3.5" && <p className="generation-note">{translate("时长由模型决定，纯音乐为生成偏好。")}</p>}
        </>
    );
}
