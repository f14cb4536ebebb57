// The dialog that adjusts one motion graphic, new or saved, with its live
// preview; it saves against the project's revision when it opened.
import { useState, type FormEvent } from "react";
import { translate } from "../../language/language";
import { isMotionGraphic, type Asset } from "../../model/asset";
import type { GraphicContext } from "../../model/chat";
import { graphicAttachment } from "../../model/graphic-attachment";
import type { MotionTemplate } from "../../model/motion-catalogue";
import type { MotionParams } from "../../model/motion-params";
import { projectMedia, type Project } from "../../model/project";
import { Dialog } from "../../ui/dialog";
import { Icon } from "../../ui/icon";
import { ContentFields } from "./content-fields";
import { durationFits, parameterError, projectPictures, saveRequest, shortestDuration, type SaveTarget } from "./editor-rules";
import { EditorPreview, type Canvas } from "./editor-preview";
import { ItemRows } from "./item-rows";
import { StyleFields, TargetField, TimingFields } from "./look-fields";
import "./template-editor.css";

export type SaveRequest = ReturnType<typeof saveRequest>;

export interface TemplateEditorProps {
    template: MotionTemplate;
    project: Project;
    asset?: Asset;
    /** The checked parameters the editor starts from. */
    initialParams: MotionParams;
    at: number;
    busy: boolean;
    onClose: () => void;
    onSave: (request: SaveRequest) => Promise<boolean>;
    onAgent: (text: string, attachment: GraphicContext, label: string) => void;
}

function canvasOf(project: Project): Canvas {
    const { timeline } = projectMedia(project);
    return { width: timeline.width || 1920, height: timeline.height || 1080, fps: timeline.fps || 30 };
}

export function TemplateEditor({ template, project, asset, initialParams, at, busy, onClose, onSave, onAgent }: TemplateEditorProps) {
    const [params, setParams] = useState(initialParams);
    const [duration, setDuration] = useState(() => (isMotionGraphic(asset) && asset.graphic.duration) || template.duration);
    const [target, setTarget] = useState<SaveTarget>("timeline");
    const [revision] = useState(project.revision);
    const [canvas] = useState(() => canvasOf(project));
    const [saving, setSaving] = useState(false);

    const pictures = projectPictures(project);
    const shortest = shortestDuration(projectMedia(project).timeline, asset?.id);
    const error = parameterError(template.id, params, duration);
    const valid = error === "" && durationFits(duration, shortest);
    const locked = saving;
    const change = (patch: Partial<MotionParams>) => setParams((held) => ({ ...held, ...patch }));
    const fieldProps = { template, params, onChange: change, disabled: locked };

    const submit = async (event: FormEvent) => {
        event.preventDefault();
        if (!valid || busy || saving) return;
        setSaving(true);
        const saved = await onSave(saveRequest({ templateId: template.id, params, revision, duration, asset, target, at }));
        if (saved) onClose();
        else setSaving(false);
    };
    const attach = () => {
        const insert = !asset && target === "timeline";
        onAgent("", graphicAttachment(project.id, template.id, params, at, duration, asset, insert), asset?.name ?? template.name);
    };
    const placeNote = asset
        ? translate("修改会同步到引用此素材的所有片段，保留位置和裁剪，可撤销。")
        : target === "assets"
          ? translate("保存为独立素材，稍后可加入时间线。")
          : `${translate("从播放头 ")}${at.toFixed(1)}${translate(" 秒加入 MG 轨道。")}`;
    const submitText = saving ? "正在保存…" : asset ? "保存修改" : target === "assets" ? "保存到我的素材" : "加入时间线";

    return (
        <Dialog
            title={`${translate(asset ? "编辑" : "调整")} ${template.name}`}
            size="wide"
            className="template-editor"
            closeTitle="关闭动画编辑"
            onClose={onClose}
            canClose={() => !saving}
        >
            <form className="template-editor__body" onSubmit={(event) => void submit(event)}>
                <div className="template-editor__side">
                    <EditorPreview
                        projectId={project.id}
                        templateId={template.id}
                        params={params}
                        duration={duration}
                        valid={valid}
                        canvas={canvas}
                        pictures={pictures}
                    />
                    <p className="field__note">{placeNote}</p>
                </div>
                <div className="template-editor__fields">
                    <header className="template-editor__fields-heading">
                        <h3>{translate("调整动画")}</h3>
                        <span>{translate("修改后即时预览")}</span>
                    </header>
                    <ContentFields {...fieldProps} pictures={pictures} />
                    {template.fields.includes("items") && <ItemRows {...fieldProps} />}
                    <StyleFields {...fieldProps} />
                    <TimingFields {...fieldProps} duration={duration} shortest={shortest} onDuration={setDuration} />
                    {!asset && <TargetField target={target} onTarget={setTarget} disabled={locked} />}
                    {!valid && (
                        <p className="form-error" role="alert">
                            {error ? translate("请检查文字、数据或参数。") : translate("动画时长需在 {0}–60 秒之间，并覆盖已有片段。", { 0: shortest })}
                        </p>
                    )}
                    <div className="template-editor__attach">
                        <button type="button" className="template-editor__attach-button" disabled={!valid || busy || saving} onClick={attach}>
                            <Icon name="paperclip" size={14} />
                            {translate(" 附加到对话")}
                        </button>
                        <span className="field__note">{translate("携带当前动画与未保存的调整，在主对话中描述需求。")}</span>
                    </div>
                </div>
                <footer className="template-editor__footer">
                    <span className="field__note">{translate(saving ? "正在保存动画…" : "保存后即可继续编辑，完整动画在后台渲染。")}</span>
                    <button type="button" disabled={saving} onClick={onClose}>
                        {translate("取消")}
                    </button>
                    <button type="submit" className="primary" disabled={!valid || busy || saving}>
                        {translate(submitText)}
                    </button>
                </footer>
            </form>
        </Dialog>
    );
}
