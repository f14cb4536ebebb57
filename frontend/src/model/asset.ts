// The media of a project: videos, sounds and pictures. The backend may add
// members; the ones the screens read are checked, the rest kept as they came.
import { z } from "zod";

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

/** The text the motion-graphics renderer writes into `graphic.engine` of the instances it draws. */
export const motionGraphicsEngine = "remotion";

const assetFields = {
    id: z.string(),
    name: z.string().optional(),
    path: z.string().optional(),
    size: z.number().optional(),
    duration: z.number().optional(),
    // The backend stores a motion-graphics instance as a picture (its poster) carrying `graphic`.
    graphic: graphicSchema.optional(),
    source: onlineSourceSchema.optional(),
};

export const videoAssetSchema = z.looseObject({
    ...assetFields,
    kind: z.literal("video"),
    width: z.number().optional(),
    height: z.number().optional(),
    hasAudio: z.boolean().optional(),
});

export const audioAssetSchema = z.looseObject({ ...assetFields, kind: z.literal("audio") });

export const imageAssetSchema = z.looseObject({
    ...assetFields,
    kind: z.literal("image"),
    width: z.number().optional(),
    height: z.number().optional(),
    // Present on a static text picture; a motion-graphics instance carries its template id here too.
    template: z.unknown().optional(),
});

export const assetSchema = z.discriminatedUnion("kind", [videoAssetSchema, audioAssetSchema, imageAssetSchema]);

export type VideoAsset = z.infer<typeof videoAssetSchema>;
export type AudioAsset = z.infer<typeof audioAssetSchema>;
export type ImageAsset = z.infer<typeof imageAssetSchema>;
export type Asset = z.infer<typeof assetSchema>;
export type AssetKind = Asset["kind"];

export type Graphic = z.infer<typeof graphicSchema>;

/** Whether `asset` is a motion-graphics instance (whatever kind the backend filed it under). */
export function isMotionGraphic(asset: Asset): asset is Asset & { graphic: Graphic } {
    return asset.graphic !== undefined;
}

/** Whether the page's own renderer draws `asset`'s frames. */
export function isEngineGraphic(asset: Asset): boolean {
    return asset.graphic?.engine === motionGraphicsEngine;
}
