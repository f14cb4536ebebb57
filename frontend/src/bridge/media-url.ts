// URLs of the backend's media files, and the clock text of a time.
import { isMotionGraphic, type Asset } from "../model/asset";

export type MediaKind = "source" | "preview" | "thumbnail" | "waveform";

function mediaBase(): string {
    if (typeof window === "undefined") return "caddrel-media://asset";
    if (window.__VANTREL_MEDIA_BASE__) return window.__VANTREL_MEDIA_BASE__;
    return window.__VANTREL_SHELL__ ? "vantrel-media://asset" : "caddrel-media://asset";
}

/** The URL of one file of an asset. */
export function mediaUrl(projectId: string, assetId: string, kind: MediaKind = "source"): string {
    return `${mediaBase()}/${projectId}/${kind}/${assetId}`;
}

/** Minutes (two digits at least), ":" and seconds with one decimal: 62.5 → "01:02.5". */
export function formatClock(seconds: number): string {
    const tenths = Math.round(Math.max(0, Number.isFinite(seconds) ? seconds : 0) * 10);
    const minutes = Math.floor(tenths / 600);
    const rest = (tenths - minutes * 600) / 10;
    return `${String(minutes).padStart(2, "0")}:${rest.toFixed(1).padStart(4, "0")}`;
}

/** An asset's thumbnail; a motion graphic's names its poster's path, so that a new rendering is fetched anew. */
export function assetThumbnailUrl(projectId: string, asset: Asset): string {
    const url = mediaUrl(projectId, asset.id, "thumbnail");
    return isMotionGraphic(asset) ? `${url}?graphic=${encodeURIComponent(asset.path ?? "")}` : url;
}

/** A waveform fetched again after it was made: the time makes its URL new. */
export function freshWaveformUrl(projectId: string, assetId: string, now: number = Date.now()): string {
    return `${mediaUrl(projectId, assetId, "waveform")}?t=${now}`;
}
