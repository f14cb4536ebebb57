import { translate } from "../../language/language";
import type { Asset } from "../../model/asset";
import type { GenerationInput } from "../../model/generation";
import { imageRatios } from "./form-fields";
import { BackgroundField, ImageCountField, ModelField, modelChoices, QualityField, RatioField, ResolutionField } from "./model-option-fields";
import { ReferenceThumbs } from "./reference-picker";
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
                <ModelField label={translate("生图模型")} value={input.modelId} choices={choices} disabled={submitting || !models.length} onChange={onChange} />
                <RatioField label={translate("画幅比例")} ratios={imageRatios} input={input} disabled={submitting} onChange={onChange} />
                <ImageCountField label={translate("生成张数")} input={input} disabled={submitting} onChange={onChange} />
                <ResolutionField model={model} input={input} disabled={submitting} onChange={onChange} />
                <QualityField model={model} input={input} disabled={submitting} onChange={onChange} />
                <BackgroundField model={model} input={input} disabled={submitting} onChange={onChange} unsetAsOpaque />
            </div>
            {(max > 0 || references.length > 0) && (
                <ReferenceThumbs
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
