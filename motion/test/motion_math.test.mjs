import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { animatedProperties, ease } from '../src/keyframes.mjs';
import { phaseProgress } from '../src/motion_progress.mjs';
import { completeParameters } from '../src/parameter_record.mjs';

function element(extra) {
    const scene = { name: 's', elements: [{ id: 'e', type: 'number', ...extra }] };
    return completeParameters('custom-scene', { scene }).params.scene.elements[0];
}

const close = (actual, expected, tolerance = 1e-9) =>
    assert.ok(Math.abs(actual - expected) <= tolerance, `${actual} is not ${expected}`);

describe('keyframes', () => {
    test('linear opacity 1 to 0 at t = 2 is half way at t = 1 and 0 after', () => {
        const fading = element({ keyframes: [{ time: 2, easing: 'linear', values: { opacity: 0 } }] });
        close(animatedProperties(fading, 1).opacity, 0.5);
        close(animatedProperties(fading, 3).opacity, 0);
        close(animatedProperties(fading, 0).opacity, 1);
    });

    test('each property walks only the keyframes that set it', () => {
        const moving = element({
            x: 0, value: 10,
            keyframes: [{ time: 1, easing: 'linear', values: { x: 100 } }, { time: 2, values: { value: 20 } },
                { time: 5, easing: 'linear', values: { x: 400 } }],
        });
        close(animatedProperties(moving, 0.5).x, 50);
        close(animatedProperties(moving, 3).x, 250);
        close(animatedProperties(moving, 9).x, 400);
        close(animatedProperties(moving, 2).value, 20);
        close(animatedProperties(moving, 0).value, 10);
    });

    test('the first segment starts at the element\'s start, or at an earlier first keyframe', () => {
        const late = element({ start: 3, keyframes: [{ time: 4, easing: 'linear', values: { x: 100 } }] });
        close(animatedProperties(late, 3.5).x, 50);
        const early = element({ start: 3, keyframes: [{ time: 1, easing: 'linear', values: { x: 100 } }] });
        close(animatedProperties(early, 0.5).x, 0);
        close(animatedProperties(early, 3).x, 100);
    });

    test('values leaving their range are clamped', () => {
        const springing = element({ keyframes: [{ time: 1, easing: 'spring', values: { scale: 0 } }] });
        assert.ok(animatedProperties(springing, 0.99).scale >= 0);
    });

    test('the easings', () => {
        const table = [
            ['linear', 0.25, 0.25], ['ease-in', 0.5, 0.125], ['ease-out', 0.5, 0.875],
            ['ease-in-out', 0.25, 0.0625], ['ease-in-out', 0.75, 0.9375],
            ['spring', 0.5, 1 - Math.exp(-3.5) * Math.cos(5.5)],
            ['spring', 1, 1], ['ease-in', -0.5, 0], ['ease-out', 1.5, 1],
        ];
        for (const [name, u, expected] of table) close(ease(name, u), expected);
    });
});

describe('motion phase progress', () => {
    const fps = 30;
    for (const easing of ['smooth', 'snappy', 'cubic', 'linear']) {
        test(`${easing} runs from 0 at the delay to 1 at d × fps, never back`, () => {
            const at = (frame) => phaseProgress(easing, { delay: 0.5, duration: 0.65, fps, frame });
            assert.equal(at(15), 0);
            const end = 15 + 0.65 * fps;
            assert.equal(at(end), 1);
            let previous = 0;
            for (let frame = 15; frame <= end; frame += 0.5) {
                const value = at(frame);
                assert.ok(value >= previous - 1e-12 && value <= 1, `${easing} at ${frame}: ${value}`);
                previous = value;
            }
            assert.ok(at(end - 0.5) > 0.97, `${easing} just before its end: ${at(end - 0.5)}`);
        });
    }

    test('the springs differ: snappy leads smooth early on', () => {
        const at = (easing) => phaseProgress(easing, { delay: 0, duration: 1, fps, frame: 5 });
        assert.ok(at('snappy') > 0 && at('smooth') > 0);
        assert.notEqual(at('snappy'), at('smooth'));
    });
});
