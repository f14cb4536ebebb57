// The rules of a custom scene that span its elements, and the questions the
// editor and the drawing ask of a scene.
import { animationSceneSchema, type AnimationScene, type ChartElement, type SceneElement } from "./animation-scene";
import { failed, parseChecked, passed, type Checked } from "./motion-check";

const maxDepth = 8;
const maxElements = 128;
const maxImages = 8;

/** The value axis of a bar or line chart: zero and every value inside, never of zero width unless a maximum is given. */
export function chartRange(chart: Pick<ChartElement, "data" | "minValue" | "maxValue">): { min: number; max: number } {
    const values = chart.data.map((point) => point.value);
    const min = chart.minValue ?? Math.min(0, ...values);
    let max = chart.maxValue ?? Math.max(0, ...values);
    if (max === min && chart.maxValue === undefined) max = min + 1;
    return { min, max };
}

function chartMessage(chart: ChartElement): string | undefined {
    const values = chart.data.map((point) => point.value);
    if (chart.chartType === "line" && values.length < 2) return "折线至少需要两个数据点";
    if (chart.chartType === "donut") {
        const sum = values.reduce((total, value) => total + value, 0);
        return values.some((value) => value < 0) || !(sum > 0) ? "环图需要非负数据且总和大于零" : undefined;
    }
    const { min, max } = chartRange(chart);
    return max > min && values.every((value) => value >= min && value <= max) ? undefined : `${chart.id} 的坐标范围需要包含全部数据，且最大值大于最小值`;
}

/** Every element at any depth, depth first, with its level (the top level is 1). */
export function* walkElements(elements: readonly SceneElement[], level = 1): Generator<{ element: SceneElement; level: number }> {
    for (const element of elements) {
        yield { element, level };
        if (element.type === "group") yield* walkElements(element.children, level + 1);
    }
}

/** The distinct asset ids of the scene's image elements, at any depth, in the order found. */
export function sceneImages(scene: Pick<AnimationScene, "elements">): string[] {
    const ids = new Set<string>();
    for (const { element } of walkElements(scene.elements)) if (element.type === "image") ids.add(element.assetId);
    return [...ids];
}

// The rules in their order; within one rule, the elements in walk order.
function ruleMessages(scene: AnimationScene): string[][] {
    const [gradientRule, depthRule, elementRule, chartRule, countRule, imageRule]: string[][] = [[], [], [], [], [], []];
    const gradientIds = new Set<string>();
    for (const gradient of scene.gradients) {
        if (gradientIds.has(gradient.id)) gradientRule.push("渐变 ID 重复");
        gradientIds.add(gradient.id);
    }
    const elementIds = new Set<string>();
    let count = 0;
    const walk = (elements: readonly SceneElement[], level: number) => {
        // A group on the deepest level fails even with no children: its list is one deeper.
        if (level > maxDepth) return void depthRule.push("元素分组最多八层");
        for (const element of elements) {
            count += 1;
            const id = element.id;
            if (elementIds.has(id)) elementRule.push(`元素 ID 重复：${id}`);
            elementIds.add(id);
            if (!(element.end > element.start)) elementRule.push(`${id} 的结束时间须晚于开始时间`);
            if (element.keyframes.some((keyframe, index) => index > 0 && !(keyframe.time > element.keyframes[index - 1].time)))
                elementRule.push(`${id} 的关键帧时间须严格递增`);
            const paints = "fill" in element ? [element.fill, element.stroke] : [];
            if (paints.some((paint) => paint.startsWith("gradient:") && !gradientIds.has(paint.slice("gradient:".length))))
                elementRule.push(`${id} 引用了不存在的渐变`);
            if (element.type === "chart") {
                const message = chartMessage(element);
                if (message) chartRule.push(message);
            }
            if (element.type === "group") walk(element.children, level + 1);
        }
    };
    walk(scene.elements, 1);
    if (count > maxElements) countRule.push("场景最多包含 128 个元素（含分组）");
    if (sceneImages(scene).length > maxImages) imageRule.push("场景最多引用八张不同图片");
    return [gradientRule, depthRule, elementRule, chartRule, countRule, imageRule];
}

/** The scene completed with its defaults, or the first message of the record or of the scene rules. */
export function checkScene(scene: unknown): Checked<AnimationScene> {
    const parsed = parseChecked(animationSceneSchema, scene);
    if (!parsed.ok) return parsed;
    const first = ruleMessages(parsed.value).flat()[0];
    return first === undefined ? parsed : failed(first);
}

/** Fails when an element (at any depth) starts at or after `duration` or has a keyframe after it. */
export function checkSceneDuration(scene: AnimationScene, duration: number): Checked<AnimationScene> {
    for (const { element } of walkElements(scene.elements))
        if (element.start >= duration || element.keyframes.some((keyframe) => keyframe.time > duration))
            return failed(`${element.id} 的开始时间或关键帧超出动画时长`);
    return passed(scene);
}
