// The picture of one frame of a motion-graphics instance, drawn by the page:
// a pure function of the template, the checked parameters, the frame, the
// rate, the output size and the instance's duration.
import { useId, type ReactElement } from "react";
import { customSceneId, findTemplate } from "../../model/motion-catalogue";
import type { MotionParams } from "../../model/motion-params";
import { translate, useInterfaceLocale } from "../../language/language";
import { designFrame } from "./design-frame";
import { designOf } from "./design-registry";
import type { ImageSources } from "./image-sources";
import { SceneComposition } from "./scene-composition";
import { svgIdsFrom } from "./svg-numbers";
import { TemplateComposition, UnavailableComposition } from "./template-composition";
import "./motion.css";

const noImages: ImageSources = {};

export interface CompositionProps {
    templateId: string;
    params: MotionParams;
    frame: number;
    fps: number;
    width: number;
    height: number;
    duration: number;
    /** The URL of params.imageAssetId's picture. */
    imageUrl?: string;
    /** Pictures by asset id: a custom scene's images and motion-wipe's second picture. */
    imageSources?: ImageSources;
}

export function MotionComposition({ templateId, params, frame, fps, width, height, duration, imageUrl, imageSources = noImages }: CompositionProps) {
    useInterfaceLocale();
    // Paint servers and clips are named per picture: a page shows many at once.
    const ids = svgIdsFrom(`mg${useId().replace(/[^A-Za-z0-9_-]/g, "")}`);
    if (templateId === customSceneId) {
        if (!params.scene) return <UnavailableComposition width={width} height={height} text={translate("模板不可用")} />;
        const label = `${params.scene.name} · ${translate("自定义动画")}`;
        return <SceneComposition scene={params.scene} t={frame / fps} width={width} height={height} ids={ids} imageSources={imageSources} label={label} />;
    }
    const template = findTemplate(templateId);
    const design = designOf(templateId);
    if (!template.ok || !design) return <UnavailableComposition width={width} height={height} text={translate("模板不可用")} />;
    const context = designFrame({ template: template.value, params, frame, fps, width, height, duration, ids, imageUrl, imageSources });
    return <TemplateComposition frame={context} design={design} width={width} height={height} label={`${params.text} · ${translate("动画预览")}`} />;
}

/** The picture of `frame` of an instance, as an SVG element that fills the given size. */
export function renderComposition(
    templateId: string,
    params: MotionParams,
    frame: number,
    fps: number,
    width: number,
    height: number,
    duration: number,
    imageUrl?: string,
    imageSources?: ImageSources,
): ReactElement {
    return (
        <MotionComposition
            templateId={templateId}
            params={params}
            frame={frame}
            fps={fps}
            width={width}
            height={height}
            duration={duration}
            imageUrl={imageUrl}
            imageSources={imageSources}
        />
    );
}
