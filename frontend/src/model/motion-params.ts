// The parameter record of a motion-graphics instance and its completion from
// a template's defaults, with the rules each template adds.
import { z } from "zod";
import { animationSceneSchema, colour } from "./animation-scene";
import { mergePatch } from "./merge-patch";
import { findTemplate, customSceneId } from "./motion-catalogue";
import { characterCount, failed, parseChecked, passed, type Checked } from "./motion-check";
import { checkScene } from "./scene-rules";

const large = 1e12;
const range = (min: number, max: number) => z.number().min(min).max(max);
const text = (min: number, max: number) =>
    z.string().refine((value) => characterCount(value) >= min && characterCount(value) <= max, { error: `needs ${min} to ${max} characters` });

const itemSchema = z.strictObject({
    label: text(1, 100),
    detail: text(0, 200).default(""),
    value: range(0, large).default(0),
    checked: z.boolean().default(true),
});
export type MotionItem = z.output<typeof itemSchema>;

export const motionSchema = z.strictObject({
    entrance: z.enum(["slide", "reveal", "scale", "typewriter", "none"]).default("slide"),
    easing: z.enum(["smooth", "snappy", "cubic", "linear"]).default("smooth"),
    direction: z.enum(["up", "down", "left", "right"]).default("up"),
    enterDuration: range(0.1, 4).default(0.65),
    exitDuration: range(0, 2).default(0.35),
    delay: range(0, 5).default(0.1),
    stagger: range(0, 1).default(0.16),
    distance: range(0, 180).default(36),
    counterDuration: range(0.2, 10).default(1.8),
});
export type MotionRecord = z.output<typeof motionSchema>;
export type MotionEasing = MotionRecord["easing"];

const overlaySchema = z.strictObject({
    id: text(1, 80),
    type: z.enum(["text", "badge", "line", "arrow", "circle"]),
    text: text(0, 200).default(""),
    x: range(0, 100),
    y: range(0, 100),
    width: range(1, 100).default(30),
    height: range(1, 100).default(8),
    color: colour().default("#b8f26a"),
    fontSize: range(10, 160).default(32),
    start: range(0, 60).default(0),
    end: range(0.1, 60).default(60),
});
export type MotionOverlay = z.output<typeof overlaySchema>;

export const motionParamsSchema = z.strictObject({
    text: z
        .string()
        .trim()
        .refine((value) => characterCount(value) >= 1 && characterCount(value) <= 120, { error: "needs 1 to 120 characters" }),
    subtitle: text(0, 200).default(""),
    accent: colour().default("#b8f26a"),
    theme: z.enum(["editorial", "studio", "tech"]).default("editorial"),
    mode: z.enum(["overlay", "full"]).default("overlay"),
    placement: z.enum(["auto", "left", "center", "right"]).default("auto"),
    fontScale: range(0.6, 1.4).default(1),
    radius: range(0, 40).default(16),
    source: text(0, 200).default(""),
    imageAssetId: text(0, 80).default(""),
    secondImageAssetId: text(0, 80).default(""),
    value: range(-large, large).default(75),
    from: range(-large, large).default(0),
    prefix: text(0, 12).default(""),
    suffix: text(0, 12).default("%"),
    decimals: z.int().min(0).max(3).default(0),
    items: z.array(itemSchema).max(8).default([]),
    motion: motionSchema.default(() => motionSchema.parse({})),
    overlays: z
        .array(overlaySchema)
        .max(12)
        .default([])
        .superRefine((overlays, context) => {
            const ids = new Set<string>();
            for (const overlay of overlays) {
                if (ids.has(overlay.id)) return context.addIssue({ code: "custom", message: "图层 ID 重复" });
                ids.add(overlay.id);
                if (!(overlay.end > overlay.start)) return context.addIssue({ code: "custom", message: "图层结束时间需大于开始时间" });
            }
        }),
    scene: animationSceneSchema.optional(),
});
export type MotionParams = z.output<typeof motionParamsSchema>;

const atLeastTwoItems = new Set([
    "line-chart",
    "signature-chart",
    "signature-contrast",
    "signature-cause",
    "signature-roadmap",
    "comparison-card",
    "flow-steps",
    "timeline-milestones",
]);
const charts = new Set(["donut-chart", "bar-chart", "line-chart", "signature-chart"]);
// The completed parameters of a custom scene, as UTF-8 JSON.
const customSceneBytes = 262144;

/** The template's defaults under `patch`, completed and checked by the record and the template's rules. */
export function templateParams(templateId: string, patch: unknown): Checked<MotionParams> {
    const template = findTemplate(templateId);
    if (!template.ok) return template;
    const merged = mergePatch(template.value.defaults, patch ?? {});
    if (!merged.ok) return merged;
    const parsed = parseChecked(motionParamsSchema, merged.value);
    if (!parsed.ok) return parsed;
    const params = parsed.value;
    if (params.scene) {
        const scene = checkScene(params.scene);
        if (!scene.ok) return scene;
    }
    if (templateId === customSceneId) {
        if (!params.scene) return failed("自定义动画需要 scene 场景定义");
        params.mode = params.scene.background === "transparent" ? "overlay" : "full";
        if (new TextEncoder().encode(JSON.stringify(params)).length > customSceneBytes) return failed("完整场景参数超过 256 KiB，请减少元素或关键帧");
        return passed(params);
    }
    const { fields, maxItems } = template.value;
    const items = params.items.length;
    if (params.scene) return failed("场景定义只能用于自定义动画");
    if (templateId === "motion-wipe" && (params.imageAssetId === "") !== (params.secondImageAssetId === ""))
        return failed("前后对比需要两张项目图片，或留空查看示意");
    if (templateId === "motion-metrics" && items !== 3) return failed("多指标数据卡需要三个指标");
    if (fields.includes("items") && items === 0) return failed("请至少填写一个内容项目");
    if (items > maxItems) return failed(`此模板最多支持 ${maxItems} 个项目`);
    if (atLeastTwoItems.has(templateId) && items < 2) return failed("此模板需要至少两个项目");
    if (charts.has(templateId) && !params.items.some((item) => item.value !== 0)) return failed("图表需要至少一个非零数据");
    if (templateId === "progress-ring" && [params.value, params.from].some((value) => value < 0 || value > 100)) return failed("进度环数值需为 0–100");
    return passed(params);
}
