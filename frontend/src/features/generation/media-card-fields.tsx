import { translate } from "../../language/language";
import type { Asset } from "../../model/asset";
import { durationFixedByModel, type GenerationInput, type GenerationModel, type MediaType } from "../../model/generation";
import { ChoiceField, imageCounts, imageRatios, plainChoices, qualityLabel, TextField } from "./form-fields";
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
                <ChoiceField
                    label={translate("模型")}
                    value={model?.id}
                    choices={models.map((candidate) => ({ value: candidate.id, label: candidate.name ?? candidate.id }))}
                    disabled={disabled}
                    onChange={(modelId) => onChange({ modelId })}
                />
                {(image || Boolean(model?.aspectRatios?.length)) && (
                    <ChoiceField
                        label={translate("比例")}
                        value={input.aspectRatio}
                        choices={plainChoices(image ? imageRatios : (model?.aspectRatios ?? []))}
                        disabled={disabled}
                        onChange={(aspectRatio) => onChange({ aspectRatio })}
                    />
                )}
                {model?.resolutions?.length ? (
                    <ChoiceField
                        label={translate("分辨率")}
                        value={input.resolution}
                        choices={plainChoices(model.resolutions)}
                        disabled={disabled}
                        onChange={(resolution) => onChange({ resolution })}
                    />
                ) : null}
                {model?.durations?.length ? (
                    <ChoiceField
                        label={translate("时长")}
                        value={input.duration}
                        choices={plainChoices(model.durations, seconds)}
                        disabled={disabled || durationFixedByModel(model.id, input.resolution)}
                        onChange={(duration) => onChange({ duration })}
                    />
                ) : null}
                {image && (
                    <ChoiceField
                        label={translate("张数")}
                        value={input.imageCount}
                        choices={plainChoices(imageCounts)}
                        disabled={disabled}
                        onChange={(imageCount) => onChange({ imageCount })}
                    />
                )}
                {model?.qualities?.length ? (
                    <ChoiceField
                        label={translate("画质")}
                        value={input.quality}
                        choices={plainChoices(model.qualities, qualityLabel)}
                        disabled={disabled}
                        onChange={(quality) => onChange({ quality })}
                    />
                ) : null}
                {model?.transparentBackground && (
                    <ChoiceField
                        label={translate("背景")}
                        wide
                        value={input.background}
                        choices={[
                            { value: "opaque", label: translate("普通背景") },
                            { value: "transparent", label: translate("透明背景") },
                        ]}
                        disabled={disabled}
                        onChange={(background) => onChange({ background })}
                    />
                )}
                {model?.audio === "optional" && (
                    <ChoiceField
                        label={translate("视频声音")}
                        wide
                        value={input.generateAudio ? "on" : "off"}
                        choices={[
                            { value: "on", label: translate("包含声音") },
                            { value: "off", label: translate("无声") },
                        ]}
                        disabled={disabled}
                        onChange={(value) => onChange({ generateAudio: value === "on" })}
                    />
                )}
                {model?.supportsInstrumental && (
                    <ChoiceField
                        label={translate("音乐类型")}
                        wide
                        value={input.instrumental ? "instrumental" : "vocals"}
                        choices={[
                            { value: "instrumental", label: translate("纯音乐") },
                            { value: "vocals", label: translate("带人声") },
                        ]}
                        disabled={disabled}
                        onChange={(value) => onChange({ instrumental: value === "instrumental" })}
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
