// What a press on the lanes starts, by what lies under it, and the state of
// the gesture it begins.
import type { PointerEvent as ReactPointerEvent } from "react";
import type { Timeline } from "../../model/timeline";
import type { ClipSide } from "./edits/trim-clip";
import type { TimelineEditorModel } from "./use-timeline-editor";

export type Drag =
    | { kind: "seek" }
    | { kind: "pan" }
    | { kind: "marquee"; startTime: number }
    | {
          kind: "move";
          clipIds: string[];
          captionIds: string[];
          anchor: number;
          pressTime: number;
          fromTrack?: string;
          clicked?: { clipId?: string; captionId?: string };
      }
    | { kind: "trim"; clipId: string; side: ClipSide };

export interface Gesture {
    drag: Drag;
    base: Timeline;
    revision: number;
    startX: number;
    startY: number;
    startScroll: number;
    x: number;
    y: number;
    moved: boolean;
    preview?: Timeline;
}

export interface MarqueeBox {
    from: number;
    to: number;
    top: number;
    height: number;
}

export function moveReason(clips: number, captions: number): string {
    if (clips + captions > 1) return "移动所选素材";
    return clips === 1 ? "移动片段" : "移动字幕";
}

/** What a press starts, by what lies under it; undefined when it only changed the selection. */
export function pressedDrag(event: ReactPointerEvent, target: HTMLElement, model: TimelineEditorModel, time: number, panHeld: boolean): Drag | undefined {
    const { props, shown } = model;
    if (event.button === 1 || panHeld) return { kind: "pan" };
    const edge = target.closest<HTMLElement>("[data-edge]");
    const clipId = target.closest<HTMLElement>("[data-clip-id]")?.dataset.clipId;
    const captionId = target.closest<HTMLElement>("[data-caption-id]")?.dataset.captionId;
    if (edge && clipId) return { kind: "trim", clipId, side: edge.dataset.edge === "start" ? "start" : "end" };
    if (clipId) {
        const clip = (shown.clips ?? []).find((item) => item.id === clipId)!;
        if (event.shiftKey) return void props.onToggleSelect(clipId);
        const selected = props.selectedClipIds.includes(clipId);
        if (!selected) props.onSelect(clipId, false);
        const clipIds = selected ? [...props.selectedClipIds] : [clipId];
        const captionIds = selected ? [...model.captionSelection] : [];
        return { kind: "move", clipIds, captionIds, anchor: clip.at, pressTime: time, fromTrack: clip.trackId, clicked: { clipId } };
    }
    if (captionId) {
        const caption = (shown.captions ?? []).find((item) => item.id === captionId)!;
        const selected = model.captionSelection.includes(captionId);
        if (event.shiftKey)
            return void model.setCaptionSelection(selected ? model.captionSelection.filter((id) => id !== captionId) : [...model.captionSelection, captionId]);
        if (!selected) {
            props.onSelectMany([]);
            model.setCaptionSelection([captionId]);
        }
        const clipIds = selected ? [...props.selectedClipIds] : [];
        const captionIds = selected ? [...model.captionSelection] : [captionId];
        const fromTrack = clipIds.length > 0 ? (shown.clips ?? []).find((item) => item.id === clipIds[0])?.trackId : undefined;
        return { kind: "move", clipIds, captionIds, anchor: caption.start, pressTime: time, fromTrack, clicked: { captionId } };
    }
    if (target.closest("[data-ruler], [data-playhead]")) return { kind: "seek" };
    if (target.closest("[data-lane]")) return { kind: "marquee", startTime: time };
    return undefined;
}
