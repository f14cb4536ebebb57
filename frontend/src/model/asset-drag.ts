// The drag of an asset from the media bin onto a timeline lane: its own data
// type, so that files or text dragged in from outside are not taken for one.

export const assetDragType = "application/x-vantrel-asset";

/** Marks a drag as carrying `assetId` (a copy: the asset stays in the bin). */
export function writeAssetDrag(data: DataTransfer, assetId: string): void {
    data.setData(assetDragType, assetId);
    data.effectAllowed = "copy";
}

/** Whether a drag carries an asset; its id is readable only on drop. */
export function carriesAsset(data: DataTransfer | null): boolean {
    return data !== null && [...data.types].includes(assetDragType);
}

/** The asset id a dropped drag carries, "" when none. */
export function droppedAssetId(data: DataTransfer | null): string {
    return data?.getData(assetDragType) ?? "";
}
