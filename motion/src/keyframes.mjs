// Animated properties of a scene element at a moment, from its keyframes.

const PROPERTIES = ['x', 'y', 'width', 'height', 'rotation', 'scale', 'scaleX', 'scaleY', 'opacity', 'reveal', 'value'];

const EASINGS = {
    linear: (u) => u,
    'ease-in': (u) => u ** 3,
    'ease-out': (u) => 1 - (1 - u) ** 3,
    'ease-in-out': (u) => (u < 0.5 ? 4 * u ** 3 : 1 - (-2 * u + 2) ** 3 / 2),
    spring: (u) => 1 - Math.exp(-7 * u) * Math.cos(11 * u),
};

export function ease(name, u) {
    if (u <= 0) return 0;
    if (u >= 1) return 1;
    return EASINGS[name](u);
}

const clamp = (value, low, high) => Math.min(Math.max(value, low), high);

export function animatedProperties(element, t) {
    const result = {};
    for (const property of PROPERTIES) {
        const own = property === 'value' ? (element.type === 'number' ? element.value : 0) : element[property];
        const keyframes = element.keyframes.filter((keyframe) => keyframe.values[property] !== undefined);
        let value = own;
        if (keyframes.length) {
            let from = { time: Math.min(element.start, keyframes[0].time), value: own };
            for (const keyframe of keyframes) {
                const target = keyframe.values[property];
                if (t < keyframe.time) {
                    const span = keyframe.time - from.time;
                    const u = span > 0 ? Math.max(0, (t - from.time) / span) : 0;
                    value = from.value + (target - from.value) * ease(keyframe.easing, u);
                    break;
                }
                value = target;
                from = { time: keyframe.time, value: target };
            }
        }
        result[property] = value;
    }
    result.opacity = clamp(result.opacity, 0, 1);
    result.reveal = clamp(result.reveal, 0, 1);
    for (const property of ['width', 'height', 'scale', 'scaleX', 'scaleY']) result[property] = Math.max(0, result[property]);
    return result;
}
