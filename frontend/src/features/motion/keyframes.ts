// An element's animated values at a moment, from its own values and its keyframes.
import { animatedProperties, type AnimatedProperty, type SceneElement } from "../../model/animation-scene";
import { easeKeyframe } from "./easing";

export type AnimatedValues = Record<AnimatedProperty, number>;

function ownValue(element: SceneElement, property: AnimatedProperty): number {
    if (property === "value") return element.type === "number" ? element.value : 0;
    return element[property];
}

/** Each property eased along the keyframes that name it; opacity and reveal held to 0..1, sizes and scales to at least 0. */
export function animatedValues(element: SceneElement, t: number): AnimatedValues {
    const values = {} as AnimatedValues;
    for (const property of animatedProperties) {
        const own = ownValue(element, property);
        const keyframes = element.keyframes.filter((keyframe) => keyframe.values[property] !== undefined);
        let value = own;
        if (keyframes.length > 0) {
            let from = { time: Math.min(element.start, keyframes[0].time), value: own };
            for (const keyframe of keyframes) {
                const target = keyframe.values[property] as number;
                if (t < keyframe.time) {
                    const span = keyframe.time - from.time;
                    const p = span > 0 ? Math.max(0, (t - from.time) / span) : 0;
                    value = from.value + (target - from.value) * easeKeyframe(keyframe.easing, p);
                    break;
                }
                value = target;
                from = { time: keyframe.time, value: target };
            }
        }
        values[property] = value;
    }
    values.opacity = Math.min(1, Math.max(0, values.opacity));
    values.reveal = Math.min(1, Math.max(0, values.reveal));
    for (const property of ["width", "height", "scale", "scaleX", "scaleY"] as const) values[property] = Math.max(0, values[property]);
    return values;
}
