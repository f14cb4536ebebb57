// How each family of templates turns the time into eased progress values of
// 0..1. "none" as the entrance makes every progress 1.
import type { MotionEasing, MotionRecord } from "../../model/motion-params";
import { stretchedSpring, type Spring } from "./easing";

const clamp01 = (value: number) => Math.min(1, Math.max(0, value));

export const templateSprings: Record<"smooth" | "snappy", Spring> = {
    smooth: { mass: 1, damping: 200, stiffness: 100 },
    snappy: { mass: 1, damping: 120, stiffness: 180 },
};

/** The springs of the signature designs' own moves. */
export const signatureSprings: Record<"smooth" | "snappy", Spring> = {
    smooth: { mass: 0.8, stiffness: 170, damping: 17 },
    snappy: { mass: 0.8, stiffness: 170, damping: 14 },
};

/** A phase starting at `start` seconds and lasting `span`, at `frame`, on the motion record's easing (counted in frames). */
export function phaseProgress(easing: MotionEasing, start: number, span: number, frame: number, fps: number): number {
    const into = frame - start * fps;
    const spanFrames = span * fps;
    if (into <= 0) return 0;
    if (into >= spanFrames) return 1;
    const p = into / spanFrames;
    if (easing === "linear") return p;
    if (easing === "cubic") return 1 - (1 - p) ** 3;
    return stretchedSpring(templateSprings[easing], into, spanFrames, fps);
}

/** What a design's frame knows of the moment it draws. */
export interface MotionClock {
    motion: MotionRecord;
    frame: number;
    fps: number;
    duration: number;
}

const still = (clock: MotionClock) => clock.motion.entrance === "none";
const timeOf = (clock: MotionClock) => clock.frame / clock.fps;

/** Generic designs: element `i` enters `delay + i × stagger + offset` seconds in, over `span`. */
export function genericProgress(clock: MotionClock, i: number, offset = 0, span = clock.motion.enterDuration): number {
    if (still(clock)) return 1;
    const { delay, stagger, easing } = clock.motion;
    return phaseProgress(easing, delay + i * stagger + offset, span, clock.frame, clock.fps);
}

/** Signature designs: beats in units that follow the instance's length. */
export function signatureTiming(clock: MotionClock) {
    const { delay, enterDuration, stagger, easing } = clock.motion;
    const local = timeOf(clock) - Math.min(delay, 0.08 * clock.duration);
    const unit = (Math.min(1, Math.max(0.02, (clock.duration - delay) * 0.42)) * enterDuration) / 0.65;
    const staggerFactor = stagger / 0.16;
    const progress = (offset: number, span = 0.72): number => {
        if (still(clock)) return 1;
        const p = clamp01((local / unit - offset) / span);
        return easing === "linear" ? p : easing === "cubic" ? 1 - (1 - p) ** 3 : 1 - (1 - p) ** 4;
    };
    return { local, unit, staggerFactor, progress, spring: signatureSprings[easing === "snappy" ? "snappy" : "smooth"] };
}

/** Explainer designs: beats of a quarter of the time the instance holds still. */
export function explainerTiming(clock: MotionClock) {
    const { delay, exitDuration, enterDuration, stagger } = clock.motion;
    const unit = Math.min(1, Math.max(0.05, (clock.duration - delay - exitDuration) / 4));
    const progress = (i: number, span = enterDuration): number =>
        still(clock) ? 1 : phaseProgress(clock.motion.easing, delay + i * unit, span * unit, clock.frame, clock.fps);
    return { unit, progress, itemStep: Math.max(0.12, stagger) * 1.25 };
}

/** Contemporary designs: a phase counted in units of the instance's length, eased out or elastic. */
export function contemporaryTiming(clock: MotionClock) {
    const { delay, exitDuration, enterDuration, easing } = clock.motion;
    const unit = Math.max(0.04, (clock.duration - delay - exitDuration) / 5.9);
    const phase = (timeOf(clock) - delay) / unit;
    const scaled = (span: number) => (span * enterDuration) / 0.75;
    const progress = (offset: number, span = 0.8): number => {
        if (still(clock)) return 1;
        const q = clamp01((phase - offset) / scaled(span));
        return 1 - (1 - q) ** 3;
    };
    const a = easing === "snappy" ? 6 : 8;
    const elastic = (offset: number, span = 1.2): number => {
        if (still(clock)) return 1;
        const q = clamp01((phase - offset) / scaled(span));
        if (q <= 0) return 0;
        if (q >= 1) return 1;
        return (1 - Math.exp(-a * q) * Math.cos(11 * q)) / (1 - Math.exp(-a) * Math.cos(11));
    };
    return { unit, phase, progress, elastic };
}
