// The line under the picture that names a demonstration or a motion graphic.
import { translate } from "../../language/language";
import { isMotionGraphic } from "../../model/asset";
import { customSceneId } from "../../model/motion-catalogue";
import { templateParams } from "../../model/motion-params";
import type { PlaySource } from "./play-source";

const overlayMark = (templateId: string, patch: unknown) => {
    const params = templateParams(templateId, patch);
    return params.ok && params.value.mode === "overlay" ? translate("透明叠加 · ") : "";
};

/** "name · [overlay · ]kind" for a template preview or a motion-graphics asset; "" otherwise. */
export function playerLabel(source: PlaySource): string {
    const { template, asset } = source;
    if (source.mode === "template" && template) return `${template.name} · ${overlayMark(template.id, {})}${translate("演示内容")}`;
    if (source.mode === "asset" && isMotionGraphic(asset)) {
        const templateId = asset.graphic.templateId ?? "";
        const kind = translate(templateId === customSceneId ? "自定义动画" : "MG 动画");
        return `${asset.name ?? ""} · ${overlayMark(templateId, asset.graphic.params ?? {})}${kind}`;
    }
    return "";
}
