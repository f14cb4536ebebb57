import { useCallback, useMemo, useState, type MouseEvent } from "react";
import { useCommands } from "../../commands/commands-context";
import { translate } from "../../language/language";
import { usedAssetIds } from "../../model/asset-facts";
import type { Asset } from "../../model/asset";
import { projectMedia, type Project } from "../../model/project";
import { Icon } from "../../ui/icon";
import { SearchField } from "../../ui/search-field";
import { AssetMenu } from "./asset-menu";
import { AssetGrid } from "./asset-grid";

/** The project's own media: a search over the names, the tiles, and one tile's menu. */
export function MyMedia({ project, busy }: { project: Project; busy: boolean }) {
    const { importMedia } = useCommands();
    const [search, setSearch] = useState("");
    const [menu, setMenu] = useState<{ asset: Asset; x: number; y: number }>();
    const closeMenu = useCallback(() => setMenu(undefined), []);
    const { assets, timeline } = projectMedia(project);
    const needle = search.toLowerCase();
    const shown = useMemo(() => assets.filter((asset) => (asset.name ?? "").toLowerCase().includes(needle)), [assets, needle]);
    const used = useMemo(() => usedAssetIds(timeline), [timeline]);
    const openMenu = useCallback((asset: Asset, event: MouseEvent) => {
        event.preventDefault();
        setMenu({ asset, x: event.clientX, y: event.clientY });
    }, []);

    if (assets.length === 0) {
        return (
            <div className="media-bin__empty">
                <button type="button" className="primary" disabled={busy} onClick={() => void importMedia()}>
                    <Icon name="plus" />
                    {translate("导入视频、音频或图片")}
                </button>
            </div>
        );
    }
    const importLabel = translate("导入视频、音频或图片");
    return (
        <>
            <div className="media-bin__tools">
                <SearchField className="media-bin__search" value={search} label={translate("搜索素材")} onChange={setSearch} />
                <button
                    type="button"
                    className="media-bin__import"
                    data-hint={importLabel}
                    aria-label={importLabel}
                    disabled={busy}
                    onClick={() => void importMedia()}
                >
                    <Icon name="plus" />
                </button>
            </div>
            {shown.length === 0 ? (
                <p className="media-bin__note">{translate("没有匹配的素材")}</p>
            ) : (
                <AssetGrid projectId={project.id} assets={shown} used={used} busy={busy} onMenu={openMenu} />
            )}
            {menu && <AssetMenu projectId={project.id} asset={menu.asset} x={menu.x} y={menu.y} busy={busy} onClose={closeMenu} />}
        </>
    );
}
