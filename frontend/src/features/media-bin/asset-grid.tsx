import { memo, useCallback, useLayoutEffect, useRef, useState, type MouseEvent } from "react";
import type { Asset } from "../../model/asset";
import { useWindowedRows } from "../../ui/windowed-rows";
import { AssetTile } from "./asset-tile";

interface AssetGridProps {
    projectId: string;
    assets: readonly Asset[];
    used: ReadonlySet<string>;
    busy: boolean;
    onMenu: (asset: Asset, event: MouseEvent) => void;
}

// As many columns of at least this width as fit, as the bin has always laid them out.
const tileWidth = 112;
const gap = 12;
// Under a 16:9 picture, the name's line and the space above it; rows are measured once drawn.
const nameHeight = 22;

function columnsFor(width: number): number {
    return Math.max(1, Math.floor((width + gap) / (tileWidth + gap)));
}

function estimatedRowHeight(width: number, columns: number): number {
    const tile = width > 0 ? (width - gap * (columns - 1)) / columns : tileWidth;
    return Math.round((tile * 9) / 16) + nameHeight;
}

/** The bin's tiles in rows of as many as fit; only the rows near the view are drawn, so only their pictures load. */
export function AssetGrid({ projectId, assets, used, busy, onMenu }: AssetGridProps) {
    const [width, setWidth] = useState(0);
    const columns = columnsFor(width);
    const rowCount = Math.ceil(assets.length / columns);
    // A row's height follows the tiles in it and their width.
    const keyOf = useCallback(
        (row: number) =>
            `${columns}:${assets
                .slice(row * columns, row * columns + columns)
                .map((asset) => asset.id)
                .join("|")}`,
        [assets, columns],
    );
    const listRef = useRef<HTMLDivElement>(null);
    const rows = useWindowedRows({ listRef, count: rowCount, keyOf, estimate: estimatedRowHeight(width, columns), gap });

    useLayoutEffect(() => {
        const grid = listRef.current;
        if (!grid) return;
        const fit = () => setWidth(grid.clientWidth);
        const resized = new ResizeObserver(fit);
        resized.observe(grid);
        fit();
        return () => resized.disconnect();
    }, []);

    return (
        <div ref={listRef} className="media-bin__grid" style={{ height: rows.height }}>
            {rows.drawn.map((row) => (
                <TileRow
                    key={keyOf(row)}
                    rowKey={keyOf(row)}
                    top={rows.top(row)}
                    columns={columns}
                    projectId={projectId}
                    assets={assets.slice(row * columns, row * columns + columns)}
                    used={used}
                    busy={busy}
                    onMenu={onMenu}
                />
            ))}
        </div>
    );
}

interface TileRowProps extends AssetGridProps {
    rowKey: string;
    top: number;
    columns: number;
}

const TileRow = memo(function TileRow({ rowKey, top, columns, projectId, assets, used, busy, onMenu }: TileRowProps) {
    return (
        <div className="media-bin__grid-row" data-row-key={rowKey} style={{ top, gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}>
            {assets.map((asset) => (
                <AssetTile key={asset.id} projectId={projectId} asset={asset} used={used.has(asset.id)} busy={busy} onMenu={onMenu} />
            ))}
        </div>
    );
}, sameRow);

// A row's slice is made anew on every drawing; it is the same row when it holds the same assets.
function sameRow(before: TileRowProps, after: TileRowProps): boolean {
    return (
        before.rowKey === after.rowKey &&
        before.top === after.top &&
        before.projectId === after.projectId &&
        before.used === after.used &&
        before.busy === after.busy &&
        before.onMenu === after.onMenu &&
        before.assets.every((asset, index) => asset === after.assets[index])
    );
}
