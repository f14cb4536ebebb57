// The explainer family's beats: the headline first, the subtitle half a unit
// later, the items one step apart after it, each eased over its span.
import type { DesignFrame } from "../design-frame";
import { explainerTiming } from "../motion-progress";

export function explainerMoves(frame: DesignFrame) {
    const timing = explainerTiming(frame.clock);
    /** Beat `n`, in units of the explainer's timing. */
    const beat = (n: number, span?: number) => timing.progress(n, span);
    /** The entrance of item `i`. */
    const item = (i: number, span?: number) => timing.progress(1 + i * timing.itemStep, span);
    /** When the items are all in: the beat that follows the last. */
    const afterItems = (count: number) => 1 + count * timing.itemStep;
    return { beat, item, afterItems, timing };
}
