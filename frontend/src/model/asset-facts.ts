// What the media bin and its dialogs say about an asset: its kind as shown,
// its length, its size and the clips that use it.
import { isMotionGraphic, type Asset } from "./asset";
import type { Timeline } from "./timeline";

/** A motion graphic without its own length lasts this long. */
export const defaultGraphicLength = 5;

/** How long a motion graphic lasts: its graphic duration, else 5 s. */
export function graphicLength(asset: Asset): number {
    return (isMotionGraphic(asset) && asset.graphic.duration) || defaultGraphicLength;
}

/** A still picture made from a text template (not a motion graphic). */
export function isTextPicture(asset: Asset): boolean {
    return asset.kind === "image" && asset.template !== undefined && !isMotionGraphic(asset);
}

/** The page text naming `asset`'s kind. */
export function assetKindText(asset: Asset): string {
    if (isMotionGraphic(asset)) return "MG 动画";
    if (isTextPicture(asset)) return "文字画面";
    return { video: "视频", audio: "音频", image: "图片" }[asset.kind];
}

/** A size in bytes as megabytes (of 1048576 bytes) with one decimal: "3.5 MB". */
export function megabytesText(bytes: number): string {
    return `${(bytes / 1048576).toFixed(1)} MB`;
}

/** How many clips of `timeline` use the asset. */
export function clipCountOf(timeline: Timeline, assetId: string): number {
    return (timeline.clips ?? []).filter((clip) => clip.assetId === assetId).length;
}

/** The ids of the assets that some clip of `timeline` uses. */
export function usedAssetIds(timeline: Timeline): Set<string> {
    return new Set((timeline.clips ?? []).map((clip) => clip.assetId));
}
