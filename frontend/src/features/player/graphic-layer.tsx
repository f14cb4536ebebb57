import { useMemo } from "react";
import { mediaUrl } from "../../bridge/media-url";
import { isMotionGraphic, type Asset, type Graphic } from "../../model/asset";
import { templateParams } from "../../model/motion-params";
import { renderComposition } from "../motion/composition";
import type { ImageSources } from "../motion/image-sources";

interface GraphicLayerProps {
    projectId: string;
    asset: Asset & { graphic: Graphic };
    assets: readonly Asset[];
    /** Seconds into the instance. */
    localTime: number;
}

/** The pictures a scene or a second image may name: every plain image of the project. */
function plainImages(projectId: string, assets: readonly Asset[]): ImageSources {
    const sources: Record<string, { url: string; width?: number; height?: number }> = {};
    for (const asset of assets) {
        if (asset.kind !== "image" || isMotionGraphic(asset)) continue;
        sources[asset.id] = { url: mediaUrl(projectId, asset.id), width: asset.width, height: asset.height };
    }
    return sources;
}

/** One motion-graphics instance drawn in the page at the frame of `localTime`. */
export function GraphicLayer({ projectId, asset, assets, localTime }: GraphicLayerProps) {
    const { graphic } = asset;
    const checked = useMemo(() => templateParams(graphic.templateId ?? "", graphic.params ?? {}), [graphic]);
    const sources = useMemo(() => {
        if (!checked.ok || (!checked.value.scene && !checked.value.secondImageAssetId)) return undefined;
        return plainImages(projectId, assets);
    }, [checked, projectId, assets]);
    if (!checked.ok) return null;
    const params = checked.value;
    const fps = graphic.fps ?? (asset as { fps?: number }).fps ?? 30;
    const width = (asset.kind !== "audio" && asset.width) || 1920;
    const height = (asset.kind !== "audio" && asset.height) || 1080;
    const imageUrl = params.imageAssetId ? mediaUrl(projectId, params.imageAssetId) : undefined;
    const frame = Math.floor(localTime * fps);
    return renderComposition(graphic.templateId ?? "", params, frame, fps, width, height, graphic.duration ?? 5, imageUrl, sources);
}
