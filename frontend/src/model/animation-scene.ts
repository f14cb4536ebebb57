// The custom scene an agent writes for the pseudo-template "custom-scene":
// gradients and elements with their keyframes, every record closed, defaults
// filled in. The rules that span elements are in scene-rules.ts.
import { z } from "zod";
import { characterCount } from "./motion-check";

const large = 1e12;
const colourPattern = /^#[0-9A-Fa-f]{6}$/;
const identifierPattern = /^[A-Za-z0-9_-]{1,80}$/;
// SVG path commands and numbers only: no other text reaches the drawing.
const pathDataPattern = /^[MLHVCSQTAZmlhvcsqtaz0-9eE+.,\s-]+$/;

const range = (min: number, max: number) => z.number().min(min).max(max);
const integer = (min: number, max: number) => z.int().min(min).max(max);
const characters = (min: number, max: number) =>
    z.string().refine((text) => characterCount(text) >= min && characterCount(text) <= max, { error: `needs ${min} to ${max} characters` });
const coordinate = () => range(-32768, 32768);
const size = (min: number) => range(min, 32768);
const sceneTime = () => range(0, 60);
export const colour = () => z.string().regex(colourPattern, { error: "needs # and six hexadecimal digits" });
const identifier = () => z.string().regex(identifierPattern, { error: "needs 1 to 80 letters, digits, _ or -" });
const paint = (fallback: string) =>
    z
        .string()
        .regex(/^(#[0-9A-Fa-f]{6}|none|transparent|gradient:[A-Za-z0-9_-]{1,80})$/, { error: "needs a colour, none, transparent or gradient: and an id" })
        .default(fallback);

/** The members keyframes animate, each within the element's own limits. */
const animatedLimits = {
    x: coordinate(),
    y: coordinate(),
    width: size(0),
    height: size(0),
    rotation: range(-36000, 36000),
    scale: range(0, 20),
    scaleX: range(0, 20),
    scaleY: range(0, 20),
    opacity: range(0, 1),
    reveal: range(0, 1),
    value: range(-large, large),
};
export const animatedProperties = Object.keys(animatedLimits) as (keyof typeof animatedLimits)[];
export type AnimatedProperty = (typeof animatedProperties)[number];

export const keyframeEasings = ["linear", "ease-in", "ease-out", "ease-in-out", "spring"] as const;
export type KeyframeEasing = (typeof keyframeEasings)[number];

const keyframeSchema = z.strictObject({
    time: sceneTime(),
    easing: z.enum(keyframeEasings).default("ease-out"),
    values: z
        .strictObject({
            x: animatedLimits.x.optional(),
            y: animatedLimits.y.optional(),
            width: animatedLimits.width.optional(),
            height: animatedLimits.height.optional(),
            rotation: animatedLimits.rotation.optional(),
            scale: animatedLimits.scale.optional(),
            scaleX: animatedLimits.scaleX.optional(),
            scaleY: animatedLimits.scaleY.optional(),
            opacity: animatedLimits.opacity.optional(),
            reveal: animatedLimits.reveal.optional(),
            value: animatedLimits.value.optional(),
        })
        .refine((values) => Object.values(values).some((value) => value !== undefined), { error: "关键帧需要至少一个变化属性" }),
});
export type Keyframe = z.output<typeof keyframeSchema>;

const clipSchema = z.strictObject({
    type: z.enum(["rect", "ellipse"]).default("rect"),
    x: coordinate().default(0),
    y: coordinate().default(0),
    width: size(0.1),
    height: size(0.1),
    radius: range(0, 4096).default(0),
});

const commonMembers = {
    id: identifier(),
    x: coordinate().default(0),
    y: coordinate().default(0),
    width: size(0).default(400),
    height: size(0).default(200),
    rotation: animatedLimits.rotation.default(0),
    scale: range(0, 20).default(1),
    scaleX: range(0, 20).default(1),
    scaleY: range(0, 20).default(1),
    anchorX: range(0, 1).default(0.5),
    anchorY: range(0, 1).default(0.5),
    opacity: range(0, 1).default(1),
    reveal: range(0, 1).default(1),
    start: sceneTime().default(0),
    end: range(0.001, 60).default(60),
    keyframes: z.array(keyframeSchema).max(120).default([]),
    clip: clipSchema.optional(),
};

const paintMembers = { fill: paint("#d4f54a"), stroke: paint("none"), strokeWidth: range(0, 200).default(0) };

const textStyleMembers = {
    fontSize: range(8, 1000).default(64),
    fontWeight: integer(100, 900).default(700),
    color: colour().default("#f5f4ee"),
    align: z.enum(["left", "center", "right"]).default("left"),
    lineHeight: range(0.8, 3).default(1.2),
};

const lineMembers = { stroke: colour().default("#d4f54a"), strokeWidth: range(0.1, 200).default(4), arrowSize: range(1, 300).default(20) };

const textElement = z.strictObject({ type: z.literal("text"), ...commonMembers, ...textStyleMembers, text: characters(1, 4000) });
const numberElement = z.strictObject({
    type: z.literal("number"),
    ...commonMembers,
    ...textStyleMembers,
    value: range(-large, large).default(0),
    decimals: integer(0, 3).default(0),
    prefix: characters(0, 30).default(""),
    suffix: characters(0, 30).default(""),
});
const rectElement = z.strictObject({ type: z.literal("rect"), ...commonMembers, ...paintMembers, radius: range(0, 4096).default(0) });
const ellipseElement = z.strictObject({ type: z.literal("ellipse"), ...commonMembers, ...paintMembers });
const lineElement = z.strictObject({ type: z.literal("line"), ...commonMembers, ...lineMembers });
const arrowElement = z.strictObject({ type: z.literal("arrow"), ...commonMembers, ...lineMembers });
const pathElement = z.strictObject({
    type: z.literal("path"),
    ...commonMembers,
    ...paintMembers,
    d: characters(1, 20000).regex(pathDataPattern, { error: "needs SVG path commands and numbers only" }),
    viewBox: z.strictObject({ x: coordinate().default(0), y: coordinate().default(0), width: size(0.1), height: size(0.1) }).optional(),
});
// A crop may pass the picture's edge by rounding only.
const cropTolerance = 1.00001;
const imageElement = z.strictObject({
    type: z.literal("image"),
    ...commonMembers,
    assetId: characters(1, 80),
    fit: z.enum(["contain", "cover"]).default("contain"),
    crop: z
        .strictObject({ x: range(0, 1), y: range(0, 1), width: range(0.001, 1), height: range(0.001, 1) })
        .refine((crop) => crop.x + crop.width <= cropTolerance && crop.y + crop.height <= cropTolerance, { error: "裁切区域超出图片边界" })
        .optional(),
});
const chartPoint = z.strictObject({ label: characters(1, 100), value: range(-large, large), color: colour().optional() });
const chartElement = z.strictObject({
    type: z.literal("chart"),
    ...commonMembers,
    chartType: z.enum(["bar", "line", "donut"]),
    data: z.array(chartPoint).min(1).max(128),
    color: colour().default("#d4f54a"),
    textColor: colour().default("#e7ebe9"),
    gridColor: colour().default("#364149"),
    fontSize: range(8, 160).default(24),
    strokeWidth: range(1, 40).default(5),
    minValue: range(-large, large).optional(),
    maxValue: range(-large, large).optional(),
    decimals: integer(0, 3).default(0),
    suffix: characters(0, 20).default(""),
    showValues: z.boolean().default(true),
    sequential: z.boolean().default(false),
    innerRadius: range(0, 0.9).default(0.64),
});

/** The members every element has, whatever its kind. */
export const elementCommonSchema = z.strictObject(commonMembers);
export type ElementCommon = z.output<typeof elementCommonSchema>;
export type TextElement = z.output<typeof textElement>;
export type NumberElement = z.output<typeof numberElement>;
export type RectElement = z.output<typeof rectElement>;
export type EllipseElement = z.output<typeof ellipseElement>;
export type LineElement = z.output<typeof lineElement> | z.output<typeof arrowElement>;
export type PathElement = z.output<typeof pathElement>;
export type ImageElement = z.output<typeof imageElement>;
export type ChartElement = z.output<typeof chartElement>;
export type ChartPoint = z.output<typeof chartPoint>;
export interface GroupElement extends ElementCommon {
    type: "group";
    children: SceneElement[];
}
export type SceneElement = TextElement | NumberElement | RectElement | EllipseElement | LineElement | PathElement | ImageElement | ChartElement | GroupElement;

const groupElement = z.strictObject({
    type: z.literal("group"),
    ...commonMembers,
    children: z
        .array(z.lazy(() => sceneElementSchema))
        .max(128)
        .default([]),
});

export const sceneElementSchema: z.ZodType<SceneElement> = z.discriminatedUnion("type", [
    textElement,
    numberElement,
    rectElement,
    ellipseElement,
    lineElement,
    arrowElement,
    pathElement,
    imageElement,
    chartElement,
    groupElement,
]);

const gradientSchema = z.strictObject({
    id: identifier(),
    type: z.enum(["linear", "radial"]).default("linear"),
    x1: range(0, 1).default(0),
    y1: range(0, 1).default(0),
    x2: range(0, 1).default(1),
    y2: range(0, 1).default(1),
    stops: z
        .array(z.strictObject({ offset: range(0, 1), color: colour(), opacity: range(0, 1).default(1) }))
        .min(2)
        .max(16),
});
export type SceneGradient = z.output<typeof gradientSchema>;

export const animationSceneSchema = z.strictObject({
    version: z.literal(1).default(1),
    name: z
        .string()
        .trim()
        .refine((text) => characterCount(text) >= 1 && characterCount(text) <= 120, { error: "needs 1 to 120 characters" }),
    width: integer(16, 4096).default(1920),
    height: integer(16, 4096).default(1080),
    background: z
        .string()
        .regex(/^(#[0-9A-Fa-f]{6}|transparent)$/, { error: "needs a colour or transparent" })
        .default("transparent"),
    gradients: z.array(gradientSchema).max(16).default([]),
    elements: z.array(sceneElementSchema).min(1).max(128),
});
export type AnimationScene = z.output<typeof animationSceneSchema>;
