// Keeping a media element at the time its clip wants, and telling a real
// media error from a load the page itself aborted.

/** A playing element is moved only when it drifted further than this. */
export const playingDrift = 0.5;
/** A paused element shows exactly the wanted frame. */
export const pausedDrift = 0.015;

/** Plays or pauses `element` at `wanted`, seeking only past the drift limit of its state. */
export function syncMedia(element: HTMLMediaElement, wanted: number, playing: boolean): void {
    const limit = playing ? playingDrift : pausedDrift;
    if (Math.abs(element.currentTime - wanted) > limit) element.currentTime = wanted;
    if (playing && element.paused) element.play().catch(() => undefined);
    if (!playing && !element.paused) element.pause();
}

/** Whether the element's error is a failure to show, not an abort. */
export function isRealMediaError(element: HTMLMediaElement): boolean {
    return element.error !== null && element.error.code !== MediaError.MEDIA_ERR_ABORTED;
}
