// The editing keys, listened on the window: never while typing, in a dialog
// or menu, with Alt held, or while an input method composes. Space plays and
// pauses from anywhere else, a focused button or the media bin included; the
// other keys stay out of the bin.
import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { commandForKey } from "../../commands/command-registry";
import { roundToFrame } from "../../model/frames";
import { zoomStep } from "./edits/view-scale";

const typingPlaces = "input, textarea, select, [contenteditable=''], [contenteditable='true'], [role='dialog'], [role='menu']";
const binPlace = "[data-panel='bin']";

export interface TimelineKeyActions {
    busy: boolean;
    canUndo: boolean;
    time: number;
    duration: number;
    fps: number;
    zoom: number;
    gestureRunning: () => boolean;
    cancelGesture: () => void;
    togglePlayback: () => void;
    seek: (time: number) => void;
    zoomBy: (factor: number) => void;
    fit: () => void;
    undo: () => void;
    split: () => void;
    mark: (which: "in" | "out") => void;
    trim: (side: "start" | "end") => void;
    remove: () => void;
    clearMarks: () => void;
}

/** The page commands whose key the timeline takes, found by the registry's key test, run through the editor's own handler. */
const pageCommandKeys: Record<string, (act: TimelineKeyActions) => void> = {
    undoLast: (act) => act.canUndo && act.undo(),
};

/** Whether a key event is one the timeline may take at all. */
export function keyIsForTimeline(event: KeyboardEvent): boolean {
    if (event.isComposing || event.altKey) return false;
    const target = event.target instanceof Element ? event.target : null;
    if (target?.closest(typingPlaces)) return false;
    if (event.key !== " " && target?.closest(binPlace)) return false;
    return document.querySelector("[aria-modal='true']") === null;
}

/** Runs the key's action; answers whether it took the key. */
function runKey(event: KeyboardEvent, focused: boolean, act: TimelineKeyActions): boolean {
    const command = event.metaKey || event.ctrlKey;
    const key = event.key;
    if (key === " " && !command) {
        // Taken before a focused button sees it: Space on a bin tile would otherwise restart its preview.
        act.togglePlayback();
        return true;
    }
    if (key === "Escape") {
        if (act.gestureRunning()) act.cancelGesture();
        else if (focused && !act.busy) act.clearMarks();
        else return false;
        return true;
    }
    if (!focused) return false;
    const frames = event.shiftKey ? 10 : 1;
    const heldTime = (time: number) => Math.min(Math.max(time, 0), act.duration);
    const plain: Record<string, () => void> = {
        ArrowLeft: () => act.seek(heldTime(roundToFrame(act.time, act.fps) - frames / act.fps)),
        ArrowRight: () => act.seek(heldTime(roundToFrame(act.time, act.fps) + frames / act.fps)),
        Home: () => act.seek(0),
        End: () => act.seek(act.duration),
        "+": () => act.zoomBy(zoomStep),
        "=": () => act.zoomBy(zoomStep),
        "-": () => act.zoomBy(1 / zoomStep),
        "−": () => act.zoomBy(1 / zoomStep),
    };
    if (!command && plain[key]) {
        plain[key]();
        return true;
    }
    if (!command && event.shiftKey && key.toLowerCase() === "z") {
        act.fit();
        return true;
    }
    if (act.busy) return false;
    const pageCommand = pageCommandKeys[commandForKey(event)?.name ?? ""];
    if (pageCommand) {
        pageCommand(act);
        return true;
    }
    const lower = key.toLowerCase();
    const editing: Record<string, () => void> = command
        ? { b: act.split }
        : {
              i: () => act.mark("in"),
              o: () => act.mark("out"),
              q: () => act.trim("start"),
              w: () => act.trim("end"),
              delete: act.remove,
              backspace: act.remove,
          };
    const action = event.shiftKey && command ? undefined : editing[lower];
    if (!action) return false;
    action();
    return true;
}

/** Listens for the keys while mounted; `H` held pans, until released or the window loses focus. */
export function useTimelineKeys(root: RefObject<HTMLElement | null>, actions: TimelineKeyActions, panHeld: RefObject<boolean>): void {
    const latest = useRef(actions);
    useLayoutEffect(() => {
        latest.current = actions;
    });
    useEffect(() => {
        const onKeyDown = (event: KeyboardEvent) => {
            if (!keyIsForTimeline(event)) return;
            if (event.key.toLowerCase() === "h" && !event.metaKey && !event.ctrlKey) {
                panHeld.current = true;
                return;
            }
            const focused = root.current?.contains(document.activeElement) ?? false;
            if (runKey(event, focused, latest.current)) event.preventDefault();
        };
        const onKeyUp = (event: KeyboardEvent) => {
            if (event.key.toLowerCase() === "h") panHeld.current = false;
        };
        const onBlur = () => {
            panHeld.current = false;
        };
        window.addEventListener("keydown", onKeyDown);
        window.addEventListener("keyup", onKeyUp);
        window.addEventListener("blur", onBlur);
        return () => {
            window.removeEventListener("keydown", onKeyDown);
            window.removeEventListener("keyup", onKeyUp);
            window.removeEventListener("blur", onBlur);
        };
    }, [root, panHeld]);
}
