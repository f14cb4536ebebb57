import { formatClock } from "../../bridge/media-url";
import { translate } from "../../language/language";
import { graphicLength, isTextPicture } from "../../model/asset-facts";
import { isMotionGraphic, type Asset } from "../../model/asset";
import { Icon } from "../../ui/icon";

/** The corner mark of a tile: what the asset is, and a video's length. */
export function AssetBadge({ asset }: { asset: Asset }) {
    if (isMotionGraphic(asset)) {
        return (
            <span
                className="asset-badge asset-badge--graphic"
                data-hint={`${translate("MG 动画")} · ${formatClock(graphicLength(asset))}`}
                aria-description={`${translate("MG 动画")} · ${formatClock(graphicLength(asset))}`}
            >
                MG
            </span>
        );
    }
    if (isTextPicture(asset)) {
        return (
            <span className="asset-badge" data-hint={translate("文字画面")} aria-label={translate("文字画面")}>
                <Icon name="text" size={12} />
            </span>
        );
    }
    if (asset.kind === "video") return <span className="asset-badge">{formatClock(asset.duration ?? 0)}</span>;
    return (
        <span
            className="asset-badge"
            data-hint={translate(asset.kind === "image" ? "图片" : "音频")}
            aria-label={translate(asset.kind === "image" ? "图片" : "音频")}
        >
            <Icon name={asset.kind === "image" ? "image" : "music"} size={12} />
        </span>
    );
}
