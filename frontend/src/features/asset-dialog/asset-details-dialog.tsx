import type { ReactNode } from "react";
import { formatClock } from "../../bridge/media-url";
import { useCommands } from "../../commands/commands-context";
import { translate } from "../../language/language";
import { assetKindText, clipCountOf, graphicLength, megabytesText } from "../../model/asset-facts";
import { isMotionGraphic, type Asset } from "../../model/asset";
import type { Timeline } from "../../model/timeline";
import { Dialog } from "../../ui/dialog";

function durationText(asset: Asset): string {
    if (isMotionGraphic(asset)) return formatClock(graphicLength(asset));
    return asset.kind === "image" ? translate("静态图片") : formatClock(asset.duration ?? 0);
}

function OnlineRows({ source }: { source: NonNullable<Asset["source"]> }) {
    const { media } = useCommands();
    const credit = [source.provider, source.author].filter(Boolean).join(" · ");
    const attribution = source.attribution || translate("请查看来源页面");
    const link = (text: string, url: string | undefined) => (
        <button type="button" disabled={!url} onClick={() => url && media.openUrl(url)}>
            {translate(text)}
        </button>
    );
    return (
        <>
            <Row label="素材来源">{credit}</Row>
            <Row label="署名">
                {attribution}
                {source.attributionRequired && <span className="asset-details__required">{translate("（使用时需按许可署名）")}</span>}
            </Row>
            <Row label="授权信息">
                <span className="asset-details__links">
                    {link("来源页面", source.sourcePage)}
                    {link("许可条款", source.licenseUrl)}
                </span>
            </Row>
        </>
    );
}

function Row({ label, children }: { label: string; children: ReactNode }) {
    return (
        <>
            <dt>{translate(label)}</dt>
            <dd>{children}</dd>
        </>
    );
}

/** What the project knows of one asset: its kind, length, picture size, file size, the clips using it and where it came from. */
export function AssetDetailsDialog({ asset, timeline, onClose }: { asset: Asset; timeline: Timeline; onClose: () => void }) {
    const title = translate("素材详情");
    return (
        <Dialog title={title} onClose={onClose}>
            <dl className="asset-details">
                <Row label="名称">{asset.name}</Row>
                <Row label="类型">{translate(assetKindText(asset))}</Row>
                <Row label="时长">{durationText(asset)}</Row>
                {asset.kind !== "audio" && (
                    <Row label="分辨率">
                        {asset.width ?? "?"} × {asset.height ?? "?"}
                    </Row>
                )}
                <Row label="文件大小">{megabytesText(asset.size ?? 0)}</Row>
                <Row label="时间轴引用">
                    {clipCountOf(timeline, asset.id)}
                    {translate(" 个片段")}
                </Row>
                {asset.source && <OnlineRows source={asset.source} />}
                <Row label="原始位置">
                    <span className="asset-details__path">{asset.path}</span>
                </Row>
            </dl>
            <div className="dialog-actions">
                <button type="button" onClick={onClose}>
                    {translate("关闭")}
                </button>
            </div>
        </Dialog>
    );
}
