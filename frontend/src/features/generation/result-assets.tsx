import type { ReactNode } from "react";
import { mediaUrl } from "../../bridge/media-url";
import { hideBrokenPicture } from "./picture";
import { translate } from "../../language/language";
import type { Asset } from "../../model/asset";
import type { GenerationCallbacks } from "./generation-callbacks";

interface ResultAssetsProps {
    projectId: string;
    assets: readonly Asset[];
    assetIds: readonly string[];
    callbacks: Pick<GenerationCallbacks, "previewAsset" | "addToTimeline">;
}

/** The assets a task made that the project still holds: a thumbnail that previews it, its name, "加入时间轴". */
export function ResultAssets({ projectId, assets, assetIds, callbacks }: ResultAssetsProps) {
    const shown = assetIds.map((id) => assets.find((asset) => asset.id === id)).filter((asset): asset is Asset => asset !== undefined);
    if (shown.length === 0) return null;
    return (
        <ul className="result-assets">
            {shown.map((asset) => (
                <ResultAsset key={asset.id} projectId={projectId} asset={asset} callbacks={callbacks} />
            ))}
        </ul>
    );
}

interface ResultAssetProps {
    projectId: string;
    asset: Asset;
    callbacks: Pick<GenerationCallbacks, "previewAsset" | "addToTimeline">;
    /** Which picture the thumbnail shows: an image's own by default, else its thumbnail. */
    picture?: "source" | "thumbnail";
    /** Further actions after "加入时间轴". */
    children?: ReactNode;
}

/** One made asset: a thumbnail that previews it, its name, "加入时间轴" and `children`. */
export function ResultAsset({ projectId, asset, callbacks, picture = asset.kind === "image" ? "source" : "thumbnail", children }: ResultAssetProps) {
    const name = asset.name ?? asset.id;
    return (
        <li className="result-asset">
            <button
                type="button"
                className="result-asset__thumb"
                aria-label={translate("预览 {0}", { 0: name })}
                onClick={() => callbacks.previewAsset(asset.id)}
            >
                <img src={mediaUrl(projectId, asset.id, picture)} alt="" onError={hideBrokenPicture} />
            </button>
            <span className="result-asset__name" data-hint={name}>
                {name}
            </span>
            <button type="button" onClick={() => callbacks.addToTimeline(asset.id)}>
                {translate("加入时间轴")}
            </button>
            {children}
        </li>
    );
}
