import { mediaUrl } from "../../bridge/media-url";
import { hideBrokenPicture } from "./picture";
import { translate } from "../../language/language";
import type { Asset } from "../../model/asset";
import type { GenerationInput, GenerationReference } from "../../model/generation";
import { ChoiceField, imageCounts, imageRatios, plainChoices } from "./form-fields";
import { BackgroundField, modelChoices, QualityField, ResolutionField } from "./model-option-fields";
import type { EditorState } from "./image-editor-store";

interface ImageEditorFieldsProps {
    projectId: string;
    state: EditorState;
    fallbackModelName?: string;
    assets: readonly Asset[];
    onChange: (update: Partial<GenerationInput>) => void;
    onAddReference: (assetId: string) => void;
    onRemoveReference: (id: string) => void;
}

/** The editor's choices below its description: model, ratio, count, the model's options and the references. */
export function ImageEditorFields({ projectId, state, fallbackModelName, assets, onChange, onAddReference, onRemoveReference }: ImageEditorFieldsProps) {
    const { input, models, references, submitting } = state;
    const model = models.find((candidate) => candidate.id === input.modelId);
    const max = model?.maxReferences ?? 0;
    const choices = models.length ? modelChoices(models) : [{ value: input.modelId, label: fallbackModelName ?? translate("正在连接云服务…") }];
    return (
        <>
            <div className="generation-grid">
                <ChoiceField
                    label={translate("生图模型")}
                    value={input.modelId}
                    choices={choices}
                    disabled={submitting || !models.length}
                    onChange={(modelId) => onChange({ modelId })}
                />
                <ChoiceField
                    label={translate("画幅比例")}
                    value={input.aspectRatio}
                    choices={plainChoices(imageRatios)}
                    disabled={submitting}
                    onChange={(aspectRatio) => onChange({ aspectRatio })}
                />
                <ChoiceField
                    label={translate("生成张数")}
                    value={input.imageCount}
                    choices={plainChoices(imageCounts)}
                    disabled={submitting}
                    onChange={(imageCount) => onChange({ imageCount })}
                />
                <ResolutionField model={model} input={input} disabled={submitting} onChange={onChange} />
                <QualityField model={model} input={input} disabled={submitting} onChange={onChange} />
                <BackgroundField model={model} input={input} disabled={submitting} onChange={onChange} unsetAsOpaque />
            </div>
            {(max > 0 || references.length > 0) && (
                <EditorReferences
                    projectId={projectId}
                    references={references}
                    max={max}
                    assets={assets}
                    disabled={submitting || state.uploading}
                    onAdd={onAddReference}
                    onRemove={onRemoveReference}
                />
            )}
        </>
    );
}

interface EditorReferencesProps {
    projectId: string;
    references: readonly GenerationReference[];
    max: number;
    assets: readonly Asset[];
    disabled: boolean;
    onAdd: (assetId: string) => void;
    onRemove: (id: string) => void;
}

function EditorReferences({ projectId, references, max, assets, disabled, onAdd, onRemove }: EditorReferencesProps) {
    const unreferenced = assets.filter((asset) => asset.kind === "image" && !references.some((reference) => reference.assetId === asset.id));
    return (
        <div className="generation-field">
            <span className="generation-field__label">
                {translate("参考图")} · {references.length}/{max}
            </span>
            {references.length > 0 && (
                <ul className="reference-thumbs">
                    {references.map((reference, index) => (
                        <li key={reference.id} className="reference-thumb">
                            {reference.assetId && <img src={mediaUrl(projectId, reference.assetId)} alt="" onError={hideBrokenPicture} />}
                            <span className="reference-thumb__name">{reference.name ?? translate("参考图 {0}", { 0: index + 1 })}</span>
                            <button
                                type="button"
                                aria-label={translate("移除参考图")}
                                data-hint={translate("移除参考图")}
                                disabled={disabled}
                                onClick={() => onRemove(reference.id)}
                            >
                                ×
                            </button>
                        </li>
                    ))}
                </ul>
            )}
            {references.length > max && <p className="form-error">{translate("当前模型不支持这些参考图，请移除或切换模型")}</p>}
            {references.length < max && (
                <select
                    aria-label={translate("从我的素材添加参考图")}
                    value=""
                    disabled={disabled || unreferenced.length === 0}
                    onChange={(event) => event.target.value && onAdd(event.target.value)}
                >
                    <option value="">{translate("从我的素材添加参考图")}</option>
                    {unreferenced.map((asset) => (
                        <option key={asset.id} value={asset.id}>
                            {asset.name ?? asset.id}
                        </option>
                    ))}
                </select>
            )}
        </div>
    );
}
