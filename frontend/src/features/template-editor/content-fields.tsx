// The editor's content: the main text, the subtitle, the counter, the
// pictures and the credit line, as far as the template has them.
import { translate } from "../../language/language";
import type { Asset } from "../../model/asset";
import { customSceneId, type MotionTemplate } from "../../model/motion-catalogue";
import type { MotionParams } from "../../model/motion-params";
import { decimalsAfterTyping } from "./editor-rules";
import { NumberInput, TextInput } from "./form-controls";

export interface ParamsFieldProps {
    template: MotionTemplate;
    params: MotionParams;
    onChange: (patch: Partial<MotionParams>) => void;
    disabled: boolean;
}

const mainTextLabel = (templateId: string) => (templateId === customSceneId ? "素材名称" : templateId === "lower-third" ? "姓名" : "主文字");

export function ContentFields({ template, params, onChange, disabled, pictures }: ParamsFieldProps & { pictures: readonly Asset[] }) {
    const has = (field: MotionTemplate["fields"][number]) => template.fields.includes(field);
    return (
        <>
            <TextInput label={mainTextLabel(template.id)} value={params.text} maxLength={120} disabled={disabled} onChange={(text) => onChange({ text })} />
            {template.id === customSceneId && (
                <p className="field__note">{translate("自定义场景的文字、图片、图表与关键帧可附加到对话中，让 Agent 持续编辑。")}</p>
            )}
            {has("subtitle") && (
                <TextInput
                    label={template.id === "lower-third" ? "身份 / 职位" : "辅助文字"}
                    value={params.subtitle}
                    maxLength={200}
                    disabled={disabled}
                    onChange={(subtitle) => onChange({ subtitle })}
                />
            )}
            {has("value") && (
                <div className="template-editor__row">
                    <NumberInput
                        label="数字"
                        value={params.value}
                        disabled={disabled}
                        onChange={(value, typed) => onChange({ value, decimals: decimalsAfterTyping(params.decimals, typed) })}
                    />
                    <TextInput label="前缀" value={params.prefix} maxLength={12} disabled={disabled} onChange={(prefix) => onChange({ prefix })} />
                    <TextInput label="单位" value={params.suffix} maxLength={12} disabled={disabled} onChange={(suffix) => onChange({ suffix })} />
                </div>
            )}
            {has("image") && (
                <PictureSelect
                    label="项目图片"
                    value={params.imageAssetId}
                    pictures={pictures}
                    disabled={disabled}
                    onChange={(imageAssetId) => onChange({ imageAssetId })}
                />
            )}
            {has("secondImage") && (
                <PictureSelect
                    label="对比后的图片"
                    value={params.secondImageAssetId}
                    pictures={pictures}
                    disabled={disabled}
                    onChange={(secondImageAssetId) => onChange({ secondImageAssetId })}
                />
            )}
            {has("source") && (
                <TextInput label="来源 / 署名" value={params.source} maxLength={200} disabled={disabled} onChange={(source) => onChange({ source })} />
            )}
        </>
    );
}

interface PictureSelectProps {
    label: string;
    value: string;
    pictures: readonly Asset[];
    disabled: boolean;
    onChange: (assetId: string) => void;
}

function PictureSelect({ label, value, pictures, disabled, onChange }: PictureSelectProps) {
    return (
        <label className="field">
            <span className="field__label">{translate(label)}</span>
            <select value={value} disabled={disabled} onChange={(event) => onChange(event.target.value)}>
                <option value="">{translate("选择图片…")}</option>
                {pictures.map((picture) => (
                    <option key={picture.id} value={picture.id}>
                        {picture.name ?? picture.id}
                    </option>
                ))}
            </select>
        </label>
    );
}
