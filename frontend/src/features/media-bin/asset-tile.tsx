import { memo, type MouseEvent } from "react";
import { assetThumbnailUrl } from "../../bridge/media-url";
import { useCommands } from "../../commands/commands-context";
import { translate } from "../../language/language";
import { writeAssetDrag } from "../../model/asset-drag";
import type { Asset } from "../../model/asset";
import { previewAsset } from "../../store/app-store";
import { Icon } from "../../ui/icon";
import { WaveformImage } from "../../ui/waveform-image";
import { AssetBadge } from "./asset-badge";
import { OnlineCredit } from "./online-credit";

interface AssetTileProps {
    projectId: string;
    asset: Asset;
    used: boolean;
    busy: boolean;
    onMenu: (asset: Asset, event: MouseEvent) => void;
}

function AssetPicture({ projectId, asset }: { projectId: string; asset: Asset }) {
    const { prepareWaveform } = useCommands();
    if (asset.kind === "audio") {
        return (
            <>
                <Icon name="music" size={24} />
                <WaveformImage className="asset-tile__waveform" projectId={projectId} assetId={asset.id} prepare={prepareWaveform} />
            </>
        );
    }
    return (
        <>
            <Icon name={asset.kind === "video" ? "film" : "image"} size={24} />
            <img
                className="asset-tile__thumbnail"
                src={assetThumbnailUrl(projectId, asset)}
                alt=""
                onError={(event) => (event.currentTarget.style.display = "none")}
            />
        </>
    );
}

/**
 * One asset of the bin: click previews it, double click or "+" adds it at the
 * playhead, and it drags onto a timeline lane. Drawn again only when its
 * asset, its use or the busy state changes.
 */
export const AssetTile = memo(function AssetTile({ projectId, asset, used, busy, onMenu }: AssetTileProps) {
    const { addAssetToTimeline } = useCommands();
    const name = asset.name ?? "";
    return (
        <div
            className="asset-tile"
            data-asset-id={asset.id}
            draggable={!busy}
            onDragStart={(event) => writeAssetDrag(event.dataTransfer, asset.id)}
            onContextMenu={(event) => onMenu(asset, event)}
        >
            <div className="asset-tile__frame">
                <button
                    type="button"
                    className="asset-tile__picture"
                    aria-label={translate("预览 {0}", { 0: name })}
                    onClick={() => previewAsset(asset)}
                    onDoubleClick={() => void addAssetToTimeline(asset.id)}
                >
                    <AssetPicture projectId={projectId} asset={asset} />
                </button>
                <AssetBadge asset={asset} />
                {used && <span className="asset-tile__used">{translate("已使用")}</span>}
                <button
                    type="button"
                    className="asset-tile__add"
                    data-hint={translate("在播放头处添加 {0}", { 0: name })}
                    aria-label={translate("在播放头处添加 {0}", { 0: name })}
                    disabled={busy}
                    onClick={() => void addAssetToTimeline(asset.id)}
                >
                    <Icon name="plus" size={14} />
                </button>
            </div>
            <div className="asset-tile__name" data-hint={name}>
                {name}
            </div>
            {asset.source && <OnlineCredit source={asset.source} />}
        </div>
    );
});
