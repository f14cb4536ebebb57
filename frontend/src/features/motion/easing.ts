// The curves motion graphics move on: the keyframe easings of custom scenes
// and the damped springs of template motion, stretched to settle on time.

export type KeyframeEasingName = "linear" | "ease-in" | "ease-out" | "ease-in-out" | "spring";

const keyframeCurves: Record<KeyframeEasingName, (p: number) => number> = {
    linear: (p) => p,
    "ease-in": (p) => p ** 3,
    "ease-out": (p) => 1 - (1 - p) ** 3,
    "ease-in-out": (p) => (p < 0.5 ? 4 * p ** 3 : 1 - (-2 * p + 2) ** 3 / 2),
    spring: (p) => 1 - Math.exp(-7 * p) * Math.cos(11 * p),
};

/** A keyframe segment's eased progress; exactly 0 and 1 at its ends. */
export function easeKeyframe(easing: KeyframeEasingName, p: number): number {
    if (p <= 0) return 0;
    if (p >= 1) return 1;
    return keyframeCurves[easing](p);
}

export interface Spring {
    mass: number;
    stiffness: number;
    damping: number;
}

/** Position of a spring released at rest at 0 towards 1, `t` seconds later. */
export function springPosition({ mass, stiffness, damping }: Spring, t: number): number {
    const omega = Math.sqrt(stiffness / mass);
    const zeta = damping / (2 * Math.sqrt(stiffness * mass));
    if (zeta > 1) {
        const root = omega * Math.sqrt(zeta * zeta - 1);
        const r1 = -zeta * omega + root;
        const r2 = -zeta * omega - root;
        return 1 + (-r2 * Math.exp(r1 * t) + r1 * Math.exp(r2 * t)) / (r2 - r1);
    }
    if (zeta === 1) return 1 - (1 + omega * t) * Math.exp(-omega * t);
    const damped = omega * Math.sqrt(1 - zeta * zeta);
    return 1 - Math.exp(-zeta * omega * t) * (Math.cos(damped * t) + ((zeta * omega) / damped) * Math.sin(damped * t));
}

// How close to rest counts as settled, as the frame renderer counts it.
const settledWithin = 0.005;
const settleFrames = new Map<string, number>();

/** The first frame from which the spring stays within the settled band, at `fps`. */
export function springSettleFrame(spring: Spring, fps: number): number {
    const key = `${spring.mass}/${spring.stiffness}/${spring.damping}/${fps}`;
    const known = settleFrames.get(key);
    if (known !== undefined) return known;
    const zeta = spring.damping / (2 * Math.sqrt(spring.stiffness * spring.mass));
    const decay = zeta * Math.sqrt(spring.stiffness / spring.mass);
    let lastOutside = 0;
    for (let frame = 1; frame < 600 * fps; frame += 1) {
        const t = frame / fps;
        if (Math.abs(1 - springPosition(spring, t)) > settledWithin) lastOutside = frame;
        // An overdamped spring never comes back out; an oscillating one stays in once its envelope has.
        else if (zeta >= 1 || Math.exp(-decay * t) / Math.sqrt(1 - zeta * zeta) <= settledWithin) break;
    }
    settleFrames.set(key, lastOutside + 1);
    return lastOutside + 1;
}

/** The spring's progress `frames` into a phase of `spanFrames`, stretched so that it settles at the phase's end. */
export function stretchedSpring(spring: Spring, frames: number, spanFrames: number, fps: number): number {
    const stretched = (frames * springSettleFrame(spring, fps)) / Math.max(1, Math.round(spanFrames));
    return Math.min(1, Math.max(0, springPosition(spring, stretched / fps)));
}
