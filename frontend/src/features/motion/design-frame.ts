// What a template's design draws with: the checked parameters, the moment,
// the space (1200 units wide, H high), the palette and its family's motion.
import { templateFamily, type MotionFamily, type MotionTemplate } from "../../model/motion-catalogue";
import type { MotionParams } from "../../model/motion-params";
import type { ImageSources } from "./image-sources";
import { contemporaryTiming, explainerTiming, genericProgress, signatureTiming, type MotionClock } from "./motion-progress";
import { themePalettes, type ThemePalette } from "./palettes";
import type { SvgIds } from "./svg-numbers";

export const spaceWidth = 1200;

export interface DesignFrame {
    template: MotionTemplate;
    family: MotionFamily;
    params: MotionParams;
    clock: MotionClock;
    /** Seconds into the instance. */
    t: number;
    /** The height of the space, 1200 × height / width. */
    H: number;
    /** Taller than wide: designs use their larger layout. */
    tall: boolean;
    palette: ThemePalette;
    ids: SvgIds;
    imageUrl?: string;
    imageSources: ImageSources;
    /** The generic progress of element i entering `offset` seconds later over `span`. */
    progress: (i: number, offset?: number, span?: number) => number;
}

interface FrameInputs {
    template: MotionTemplate;
    params: MotionParams;
    frame: number;
    fps: number;
    width: number;
    height: number;
    duration: number;
    ids: SvgIds;
    imageUrl?: string;
    imageSources: ImageSources;
}

export function designFrame({ template, params, frame, fps, width, height, duration, ids, imageUrl, imageSources }: FrameInputs): DesignFrame {
    const clock: MotionClock = { motion: params.motion, frame, fps, duration };
    const H = (spaceWidth * height) / width;
    return {
        template,
        family: templateFamily(template.id),
        params,
        clock,
        t: frame / fps,
        H,
        tall: H > spaceWidth,
        palette: themePalettes[params.theme],
        ids,
        imageUrl,
        imageSources,
        progress: (i, offset = 0, span) => genericProgress(clock, i, offset, span),
    };
}

/** The entrance progress of a design's n-th beat, by its family's rules. */
export function beatProgress(frame: DesignFrame, beat: number): number {
    switch (frame.family) {
        case "signature": {
            const timing = signatureTiming(frame.clock);
            return timing.progress(beat * 0.35 * timing.staggerFactor);
        }
        case "explainer": {
            const timing = explainerTiming(frame.clock);
            return timing.progress(beat === 0 ? 0 : 0.5 + (beat - 1) * timing.itemStep);
        }
        case "contemporary":
            return contemporaryTiming(frame.clock).progress(beat * 0.45);
        default:
            return frame.progress(beat);
    }
}

/** The opacity of the whole picture: a fade over the last exitDuration seconds, none when it is 0. */
export function exitOpacity(frame: DesignFrame): number {
    const { exitDuration } = frame.params.motion;
    if (!(exitDuration > 0)) return 1;
    return Math.min(1, Math.max(0, (frame.clock.duration - frame.t) / exitDuration));
}

/** The panel's height: designs with more to show take more room, tall pictures more again. */
export function panelHeight(frame: DesignFrame): number {
    const id = frame.template.id;
    const items = frame.params.items.length;
    let tallHeight = 750;
    if (id === "bar-chart" || id === "line-chart") tallHeight = 1050;
    else if (["evidence-card", "browser-card", "flow-steps", "timeline-milestones"].includes(id)) tallHeight = 900;
    else if (["numbered-points", "checklist", "chapter-overview", "recap-cta", "chat-bubbles"].includes(id)) tallHeight = Math.min(1100, 200 + 150 * items);
    return Math.min(frame.tall ? tallHeight : 600, frame.H - 110);
}

export interface PanelBox {
    top: number;
    height: number;
    rowGap: number;
}

export function panelBox(frame: DesignFrame): PanelBox {
    const height = panelHeight(frame);
    const rowGap = Math.min(frame.tall ? 150 : 108, (height - 145) / Math.max(1, frame.params.items.length));
    return { top: Math.max(48, (frame.H - height) / 2), height, rowGap };
}
