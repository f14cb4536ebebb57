// Frames of a custom scene of 128 elements against one of a single element,
// drawn as the player scrubs: Vitest prints how many times slower the large
// scene is, the figure to watch as the drawing grows.
import { renderToStaticMarkup } from "react-dom/server";
import { bench, describe } from "vitest";
import { renderComposition } from "../../src/features/motion/composition";
import { templateParams, type MotionParams } from "../../src/model/motion-params";

const kinds = [
    (id: string, i: number) => ({
        id,
        type: "rect",
        x: (i % 16) * 110,
        y: Math.floor(i / 16) * 120,
        width: 100,
        height: 100,
        radius: 12,
        reveal: 0,
        keyframes: [{ time: 2, values: { reveal: 1 } }],
    }),
    (id: string, i: number) => ({
        id,
        type: "text",
        x: (i % 16) * 110,
        y: Math.floor(i / 16) * 120,
        width: 100,
        height: 100,
        fontSize: 40,
        text: "动画文字 motion",
    }),
    (id: string, i: number) => ({
        id,
        type: "number",
        x: (i % 16) * 110,
        y: Math.floor(i / 16) * 120,
        width: 100,
        height: 60,
        fontSize: 30,
        keyframes: [{ time: 3, values: { value: 9999 } }],
    }),
    (id: string, i: number) => ({
        id,
        type: "chart",
        chartType: i % 2 ? "bar" : "line",
        x: (i % 16) * 110,
        y: Math.floor(i / 16) * 120,
        width: 100,
        height: 100,
        fontSize: 8,
        data: [3, 5, 2, 8].map((value, index) => ({ label: `p${index}`, value })),
        reveal: 0,
        keyframes: [{ time: 2, easing: "ease-in-out", values: { reveal: 1 } }],
    }),
];

function sceneParams(count: number): MotionParams {
    const elements = Array.from({ length: count }, (_, i) => kinds[i % kinds.length](`e${i}`, i));
    const params = templateParams("custom-scene", { scene: { name: "bench", background: "#000000", elements } });
    if (!params.ok) throw new Error(params.message);
    return params.value;
}

const large = sceneParams(128);
const single = sceneParams(1);
let frame = 0;
// Each run draws the next frame of a 7 s scene, as scrubbing does.
const drawNext = (params: MotionParams) => renderToStaticMarkup(renderComposition("custom-scene", params, (frame = (frame + 1) % 210), 30, 960, 540, 7));

describe("renderComposition of a custom scene", () => {
    bench("1 element", () => {
        drawNext(single);
    });
    bench("128 elements", () => {
        drawNext(large);
    });
});
