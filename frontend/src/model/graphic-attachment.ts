// The description of a motion-graphics instance that goes with a message to
// the assistant: where it stands, how long it lasts, and only the content
// that differs from what the instance started from.
import { isMotionGraphic, type Asset } from "./asset";
import type { GraphicContext } from "./chat";
import { contentKeys } from "./motion-catalogue";
import type { MotionParams } from "./motion-params";
import { templateParams } from "./motion-params";

/** JSON cannot carry NaN or the infinities (they would arrive as null). */
const isCarried = (value: unknown) => typeof value !== "number" || Number.isFinite(value);

/** The members of `params` among the content keys whose JSON text differs from `base`'s. */
export function contentPatchOf(params: MotionParams, base: MotionParams | undefined): Record<string, unknown> {
    const patch: Record<string, unknown> = {};
    for (const key of contentKeys) {
        const value = params[key];
        if (!isCarried(value)) continue;
        if (JSON.stringify(value) !== JSON.stringify(base?.[key])) patch[key] = value;
    }
    return patch;
}

/** An instance as the conversation receives it; the base is the template with the asset's stored parameters, or with none. */
export function graphicAttachment(
    projectId: string,
    templateId: string,
    params: MotionParams,
    at: number,
    duration: number,
    asset?: Asset,
    insert = true,
): GraphicContext {
    const base = templateParams(templateId, isMotionGraphic(asset) ? (asset.graphic.params ?? {}) : {});
    return {
        projectId,
        templateId,
        ...(asset ? { assetId: asset.id } : {}),
        at,
        duration,
        insert,
        contentPatch: contentPatchOf(params, base.ok ? base.value : undefined),
    };
}
