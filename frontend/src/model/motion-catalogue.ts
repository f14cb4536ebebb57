// The motion-graphics templates the page lists and draws: the program's own
// catalogue file (the backend compiles in the same file), each entry with its
// largest number of items, and the pseudo-template "custom-scene".
import { z } from "zod";
import catalogueFile from "../../../motion/catalog.json";
import { failed, passed, type Checked } from "./motion-check";

export const templateFields = ["text", "subtitle", "value", "items", "image", "secondImage", "source"] as const;
export type TemplateField = (typeof templateFields)[number];

const catalogueEntrySchema = z.strictObject({
    id: z.string(),
    name: z.string(),
    category: z.string(),
    description: z.string(),
    effect: z.string(),
    version: z.int(),
    engine: z.string(),
    duration: z.number(),
    fields: z.array(z.enum(templateFields)),
    defaults: z.record(z.string(), z.unknown()),
});

export type MotionTemplate = z.output<typeof catalogueEntrySchema> & { maxItems: number };

// Templates whose design holds fewer than the record's eight items.
const itemLimits: Record<string, number> = {
    "motion-wipe": 2,
    "signature-contrast": 2,
    "motion-metrics": 3,
    "speaker-card": 3,
    "comparison-card": 4,
    "recap-cta": 4,
    "signature-cause": 4,
    "signature-roadmap": 4,
    "signature-takeaways": 4,
    "flow-steps": 5,
    "timeline-milestones": 5,
    "chat-bubbles": 5,
};

/** The 39 templates in the order the library lists them. */
export const motionCatalogue: readonly MotionTemplate[] = z
    .array(catalogueEntrySchema)
    .parse(catalogueFile)
    .map((entry) => ({ ...entry, maxItems: itemLimits[entry.id] ?? 8 }));

/** The engine identifier every motion-graphics asset carries. */
export const motionEngine = motionCatalogue[0].engine;

export const customSceneId = "custom-scene";

/** The pseudo-template of scenes an agent composes; never listed. */
export function customSceneTemplate(): MotionTemplate {
    return {
        id: customSceneId,
        name: "自定义 MG 场景",
        category: "自定义动画",
        description: "Agent 自行组合元素、图片、图表与关键帧",
        effect: "独立场景 · 持续编辑",
        version: 1,
        engine: motionEngine,
        duration: 7,
        fields: [],
        defaults: {
            text: "自定义 MG 场景",
            mode: "overlay",
            motion: {
                entrance: "none",
                exitDuration: 0,
                enterDuration: 0.65,
                easing: "smooth",
                direction: "up",
                delay: 0,
                stagger: 0,
                distance: 0,
                counterDuration: 1,
            },
        },
        maxItems: 8,
    };
}

/** The parameter keys that describe an instance's content, in the order they are compared. */
export const contentKeys = [
    "text",
    "subtitle",
    "value",
    "decimals",
    "prefix",
    "suffix",
    "items",
    "source",
    "imageAssetId",
    "secondImageAssetId",
    "accent",
    "theme",
    "mode",
    "placement",
    "fontScale",
    "radius",
    "motion",
] as const;

/** "custom-scene" or a catalogue entry (a copy, so a caller cannot change the catalogue). */
export function findTemplate(id: string): Checked<MotionTemplate> {
    if (id === customSceneId) return passed(customSceneTemplate());
    const found = motionCatalogue.find((entry) => entry.id === id);
    return found ? passed(structuredClone(found)) : failed("未知动画模板");
}

/** The motion family of a template: which progress rules its design moves by. */
export type MotionFamily = "generic" | "signature" | "explainer" | "contemporary";

const familyIds: Record<Exclude<MotionFamily, "generic">, readonly string[]> = {
    contemporary: ["motion-elastic", "motion-wipe", "motion-metrics"],
    explainer: ["signature-nameplate", "signature-contrast", "signature-cause", "signature-roadmap", "signature-source", "signature-takeaways"],
    signature: ["signature-kinetic", "signature-cutout", "signature-orbit", "signature-quote", "signature-chart", "signature-prism"],
};

export function templateFamily(id: string): MotionFamily {
    for (const family of ["contemporary", "explainer", "signature"] as const) if (familyIds[family].includes(id)) return family;
    return "generic";
}
