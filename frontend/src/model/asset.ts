// The media of a project: videos, sounds and pictures. The backend may add
// members; the ones the screens read are checked, the rest kept as they came.
import { z } from "zod";

const assetFields = {
    id: z.string(),
    name: z.string().optional(),
    path: z.string().optional(),
    size: z.number().optional(),
    duration: z.number().optional(),
};

/** The media of an online provider, with what its licence asks to be shown. */
export const onlineSourceSchema = z.looseObject({
    provider: z.string().optional(),
    author: z.string().optional(),
    authorPage: z.string().optional(),
    sourcePage: z.string().optional(),
    licenseUrl: z.string().optional(),
    attribution: z.string().optional(),
    attributionRequired: z.boolean().optional(),
});

/** A motion-graphics asset's template and parameters. */
export const graphicSchema = z.looseObject({
    templateId: z.string().optional(),
    params: z.record(z.string(), z.unknown()).optional(),
    duration: z.number().optional(),
    fps: z.number().optional(),
    engine: z.string().optional(),
});

export const videoAssetSchema = z.looseObject({
    ...assetFields,
    kind: z.literal("video"),
    width: z.number().optional(),
    height: z.number().optional(),
    hasAudio: z.boolean().optional(),
    graphic: graphicSchema.optional(),
    source: onlineSourceSchema.optional(),
});

export const audioAssetSchema = z.looseObject({ ...assetFields, kind: z.literal("audio"), source: onlineSourceSchema.optional() });

export const imageAssetSchema = z.looseObject({
    ...assetFields,
    kind: z.literal("image"),
    width: z.number().optional(),
    height: z.number().optional(),
    // Present on a static text picture.
    template: z.unknown().optional(),
    // Present on a motion-graphics asset, whose picture is its poster.
    graphic: graphicSchema.optional(),
    source: onlineSourceSchema.optional(),
});

export const assetSchema = z.discriminatedUnion("kind", [videoAssetSchema, audioAssetSchema, imageAssetSchema]);

export type VideoAsset = z.infer<typeof videoAssetSchema>;
export type AudioAsset = z.infer<typeof audioAssetSchema>;
export type ImageAsset = z.infer<typeof imageAssetSchema>;
export type Asset = z.infer<typeof assetSchema>;
export type AssetKind = Asset["kind"];

export type Graphic = z.infer<typeof graphicSchema>;

/** The `graphic.engine` of every motion-graphics asset; the backend writes and compares the same text. */
export const motionGraphicsEngine = "remotion";

/** Whether `asset` is a motion-graphics asset (a template instance) rather than a plain file. */
export function isMotionGraphic(asset: Asset | undefined): asset is Asset & { graphic: Graphic } {
    return asset !== undefined && asset.kind !== "audio" && asset.graphic !== undefined;
}

/** Whether `asset` is drawn by the motion-graphics engine, so that its clips end within its rendered duration. */
export function isEngineGraphic(asset: Asset | undefined): asset is Asset & { graphic: Graphic } {
    return isMotionGraphic(asset) && asset.graphic.engine === motionGraphicsEngine;
}
