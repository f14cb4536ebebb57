// Progress of a template's motion phase (entrance, stagger, counter, exit)
// on the curve its motion record's easing names.

const SPRINGS = { snappy: { damping: 120, stiffness: 180 }, smooth: { damping: 200, stiffness: 100 } };
const SETTLED = 0.005;

// Position of a unit-mass spring released at rest from 0 towards 1, at time t.
function springPosition({ damping, stiffness }, t) {
    const omega = Math.sqrt(stiffness);
    const zeta = damping / (2 * omega);
    if (zeta > 1) {
        const root = omega * Math.sqrt(zeta * zeta - 1);
        const r1 = -zeta * omega + root;
        const r2 = -zeta * omega - root;
        return 1 + (-r2 * Math.exp(r1 * t) + r1 * Math.exp(r2 * t)) / (r2 - r1);
    }
    if (zeta === 1) return 1 - (1 + omega * t) * Math.exp(-omega * t);
    const damped = omega * Math.sqrt(1 - zeta * zeta);
    return 1 - Math.exp(-zeta * omega * t) * (Math.cos(damped * t) + (zeta * omega / damped) * Math.sin(damped * t));
}

// The first frame from which the spring stays settled, found frame by frame.
const settleFrames = new Map();
function springSettleFrame(spring, fps) {
    const key = `${spring.damping}/${spring.stiffness}/${fps}`;
    if (!settleFrames.has(key)) {
        let frame = 1;
        while (Math.abs(1 - springPosition(spring, frame / fps)) > SETTLED && frame < 600 * fps) frame += 1;
        settleFrames.set(key, frame);
    }
    return settleFrames.get(key);
}

export function phaseProgress(easing, { delay, duration, fps, frame }) {
    const a = frame - delay * fps;
    const span = duration * fps;
    if (a <= 0) return 0;
    if (a >= span) return 1;
    const u = a / span;
    if (easing === 'linear') return u;
    if (easing === 'cubic') return 1 - (1 - u) ** 3;
    const spring = SPRINGS[easing];
    const frames = Math.max(1, Math.round(span));
    // Stretched in time: the spring's own settling frame lands on the phase's end.
    const stretched = (a * springSettleFrame(spring, fps)) / frames;
    return Math.min(1, Math.max(0, springPosition(spring, stretched / fps)));
}
