// The gesture in progress and its steps, as plain code: seek, pan, marquee,
// moving the selection and trimming an edge. Previews are computed on every
// move and committed once on release, unless the project changed meanwhile.
import type { PointerEvent as ReactPointerEvent, RefObject } from "react";
import { traced } from "../../trace/trace-marks";
import { isMotionGraphic } from "../../model/asset";
import { roundToFrame } from "../../model/frames";
import { clipEnd } from "../../model/timeline";
import { moveSelection } from "./edits/move-selection";
import { snapPoints, snapTime } from "./edits/snapping";
import { trimmedClip } from "./edits/trim-clip";
import { autoscrollDelta, doubleClickWindow, moveThreshold, rowsCrossed, scrollView, timeAt, trackIdAt } from "./gesture-geometry";
import { moveReason, pressedDrag, type Gesture, type MarqueeBox } from "./gesture-press";
import type { TimelineEditorModel } from "./use-timeline-editor";

export interface GestureHost {
    model: TimelineEditorModel;
    zoom: number;
    scrollerRef: RefObject<HTMLDivElement | null>;
    contentRef: RefObject<HTMLDivElement | null>;
    panHeld: RefObject<boolean>;
    setMarquee: (box: MarqueeBox | undefined) => void;
}

/** The gesture in progress and its steps; plain code that reads the newest `host` at each step. */
export function createGestureController(host: GestureHost) {
    let gesture: Gesture | undefined;
    let lastClick: { clipId: string; at: number } | undefined;
    let frame = 0;
    const held = (time: number) => Math.min(Math.max(time, 0), host.model.duration);

    function follow() {
        const { model, zoom } = host;
        const content = host.contentRef.current;
        const scroller = host.scrollerRef.current;
        if (!gesture || !content || !scroller) return;
        const active = gesture;
        const travel = Math.abs(active.x - active.startX) + Math.abs(active.y - active.startY) + Math.abs(scroller.scrollLeft - active.startScroll);
        if (travel > moveThreshold) active.moved = true;
        const time = timeAt(content, active.x, zoom);
        const { drag, base } = active;
        const snapped = (value: number, dragged: ReadonlySet<string>) =>
            model.snapping ? snapTime(value, snapPoints(base.clips ?? [], model.props.time, dragged), zoom, model.fps) : roundToFrame(value, model.fps);
        if (drag.kind === "seek") model.props.onSeek(held(roundToFrame(time, model.fps)));
        if (drag.kind === "pan") scrollView(scroller, active.startScroll - (active.x - active.startX));
        if (drag.kind === "marquee" && active.moved) {
            const top = content.getBoundingClientRect().top;
            host.setMarquee({
                from: Math.min(drag.startTime, time),
                to: Math.max(drag.startTime, time),
                top: Math.min(active.startY, active.y) - top,
                height: Math.abs(active.y - active.startY),
            });
        }
        if (drag.kind === "move" && active.moved) {
            const delta = snapped(drag.anchor + time - drag.pressTime, new Set(drag.clipIds)) - drag.anchor;
            const under = trackIdAt(active.x, active.y);
            const kinds = new Map((base.tracks ?? []).map((track) => [track.id, track.kind]));
            const target = under && drag.fromTrack && kinds.get(under) === kinds.get(drag.fromTrack) ? under : undefined;
            active.preview = moveSelection(base, drag.clipIds, drag.captionIds, delta, target);
            model.setDragPreview(active.preview === base ? undefined : active.preview, base);
        }
        if (drag.kind === "trim" && active.moved) {
            const clip = (base.clips ?? []).find((item) => item.id === drag.clipId);
            if (!clip) return;
            const trimmed = trimmedClip(base, clip, model.assetsById.get(clip.assetId), drag.side, snapped(time, new Set([clip.id])));
            const same = trimmed.at === clip.at && trimmed.in === clip.in && trimmed.out === clip.out;
            active.preview = same ? undefined : { ...base, clips: (base.clips ?? []).map((item) => (item.id === clip.id ? trimmed : item)) };
            model.setDragPreview(active.preview, base);
        }
    }

    function stop() {
        if (!gesture) return;
        gesture = undefined;
        window.cancelAnimationFrame(frame);
        host.setMarquee(undefined);
        host.model.setDragPreview(undefined);
    }

    function autoscroll() {
        const scroller = host.scrollerRef.current;
        if (!gesture || !scroller) return;
        if (gesture.drag.kind !== "pan" && gesture.drag.kind !== "seek") {
            const step = autoscrollDelta(scroller, gesture.x, gesture.y, gesture.drag.kind === "marquee" && gesture.moved);
            if (step.left || step.top) {
                scrollView(scroller, scroller.scrollLeft + step.left, scroller.scrollTop + step.top);
                follow();
            }
        }
        frame = window.requestAnimationFrame(autoscroll);
    }

    function finishMarquee(box: Gesture, startTime: number, content: HTMLElement) {
        const { model } = host;
        const time = timeAt(content, box.x, host.zoom);
        if (!box.moved) {
            model.props.onSelectMany([]);
            model.setCaptionSelection([]);
            model.props.onSeek(held(roundToFrame(time, model.fps)));
            return;
        }
        const [from, to] = [Math.min(startTime, time), Math.max(startTime, time)];
        const rows = rowsCrossed(content, Math.min(box.startY, box.y), Math.max(box.startY, box.y));
        const clips = (model.shown.clips ?? []).filter((clip) => rows.has(clip.trackId) && clip.at < to && clipEnd(clip) > from);
        model.props.onSelectMany(clips.map((clip) => clip.id));
        const captions = rows.has("captions")
            ? (model.shown.captions ?? []).filter((item) => item.start < model.duration && item.start < to && item.end > from)
            : [];
        model.setCaptionSelection(captions.map((item) => item.id));
    }

    function clickOn(clicked: { clipId?: string; captionId?: string }) {
        const { model } = host;
        const caption = (model.shown.captions ?? []).find((item) => item.id === clicked.captionId);
        if (caption) return model.props.onSeek(caption.start);
        const clip = (model.shown.clips ?? []).find((item) => item.id === clicked.clipId);
        if (!clip) return;
        const now = Date.now();
        const again = lastClick !== undefined && lastClick.clipId === clip.id && now - lastClick.at <= doubleClickWindow;
        lastClick = again ? undefined : { clipId: clip.id, at: now };
        if (!again) return model.props.onSeek(clip.at);
        const asset = model.assetsById.get(clip.assetId);
        if (isMotionGraphic(asset)) {
            model.props.onSeek(clip.at);
            model.props.onEditGraphic(asset.id);
        } else model.props.onPlayAt(clip.at);
    }

    function release() {
        const active = gesture;
        if (!active) return;
        const { model } = host;
        const content = host.contentRef.current;
        const { drag } = active;
        if (drag.kind === "marquee" && content) finishMarquee(active, drag.startTime, content);
        if (drag.kind === "move" && !active.moved && drag.clicked) clickOn(drag.clicked);
        const preview = active.preview;
        if ((drag.kind === "move" || drag.kind === "trim") && active.moved && preview && preview !== active.base) {
            if (model.props.revision !== active.revision) model.showHint("项目已更新，本次拖动未保存，请重试");
            else {
                const reason = drag.kind === "trim" ? "拖动裁剪片段" : moveReason(drag.clipIds.length, drag.captionIds.length);
                model.setPending({ revision: active.revision, timeline: preview });
                void model.commit(preview, reason).then((done) => done || model.setPending(undefined));
            }
        }
        stop();
    }

    function press(event: ReactPointerEvent<HTMLDivElement>) {
        const { model, zoom } = host;
        const scroller = host.scrollerRef.current;
        const content = host.contentRef.current;
        if ((event.button !== 0 && event.button !== 1) || model.props.busy || !scroller || !content) return;
        const target = event.target as HTMLElement;
        if (target.closest("button, input")) return;
        model.props.onActivate();
        const drag = pressedDrag(event, target, model, timeAt(content, event.clientX, zoom), host.panHeld.current);
        if (!drag) return;
        event.preventDefault();
        const at = { x: event.clientX, y: event.clientY };
        gesture = {
            drag,
            base: model.shown,
            revision: model.props.revision,
            startX: at.x,
            startY: at.y,
            startScroll: scroller.scrollLeft,
            ...at,
            moved: false,
        };
        if (drag.kind === "seek") follow();
        frame = window.requestAnimationFrame(autoscroll);
    }

    function move(x: number, y: number) {
        if (!gesture) return;
        gesture.x = x;
        gesture.y = y;
        traced("timeline:pointer-move", follow);
    }

    return { press, move, release, cancel: stop, isActive: () => gesture !== undefined };
}
