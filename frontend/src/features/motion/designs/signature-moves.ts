// The signature family's beats: eased progress values in units that follow
// the instance's length, and spring moves that overshoot and settle.
import type { DesignFrame } from "../design-frame";
import { springPosition } from "../easing";
import { signatureTiming } from "../motion-progress";

export function signatureMoves(frame: DesignFrame) {
    const timing = signatureTiming(frame.clock);
    const still = frame.params.motion.entrance === "none";
    /** Beat `n` of the design: beats follow each other by the stagger. */
    const beat = (n: number, span?: number) => timing.progress(n * 0.35 * timing.staggerFactor, span);
    /** A spring released on beat `n`: 0 before it, overshooting past 1, settling on 1. */
    const spring = (n: number) => {
        if (still) return 1;
        const since = (timing.local / timing.unit - n * 0.35 * timing.staggerFactor) * timing.unit;
        return since <= 0 ? 0 : springPosition(timing.spring, since * (0.65 / frame.params.motion.enterDuration));
    };
    return { beat, spring, timing };
}
