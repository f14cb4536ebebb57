/** @vitest-environment jsdom */
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { TimelineEditor } from "../../src/features/timeline/timeline-editor";
import type { TimelineEditorProps } from "../../src/features/timeline/timeline-editor-props";
import { setInterfaceLocale } from "../../src/language/language";
import { clip, timeline, track } from "../unit/timeline/timeline-fixtures";
import { timelineEditorProps } from "../support/timeline-editor-props";

function show(more: Partial<TimelineEditorProps> = {}) {
    const props = {
        ...timelineEditorProps(timeline([track("v1")], [clip("a", "v1", 0, 2), clip("b", "v1", 2, 2)])),
        time: 1,
        selectedClipId: "a",
        selectedClipIds: ["a"],
        canUndo: true,
        ...more,
    } satisfies TimelineEditorProps;
    render(
        <>
            <TimelineEditor {...props} />
            <input aria-label="outside" />
            <div data-panel="bin">
                <button type="button">bin</button>
            </div>
            <div role="dialog">
                <button type="button">in dialog</button>
            </div>
        </>,
    );
    const root = document.querySelector<HTMLElement>(".timeline")!;
    act(() => root.focus());
    return { props, root };
}

const press = (target: Element, key: string, more: KeyboardEventInit = {}) =>
    act(() => void target.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...more })));

describe("the timeline's keys", () => {
    beforeEach(() => setInterfaceLocale("en"));
    afterEach(cleanup);

    it.each<[string, string, KeyboardEventInit, "onChange" | "onUndo" | "onSeek" | "onTogglePlayback"]>([
        ["Delete ripple-deletes", "Delete", {}, "onChange"],
        ["Backspace ripple-deletes", "Backspace", {}, "onChange"],
        ["Ctrl+B splits", "b", { ctrlKey: true }, "onChange"],
        ["⌘+Z undoes", "z", { metaKey: true }, "onUndo"],
        ["End seeks to the duration", "End", {}, "onSeek"],
        ["Space plays", " ", {}, "onTogglePlayback"],
    ])("%s on the focused timeline", (_, key, more, handler) => {
        const { props, root } = show();
        press(root, key, more);
        expect(props[handler]).toHaveBeenCalled();
    });

    it.each<[string, (root: HTMLElement) => Element, KeyboardEventInit]>([
        ["Alt is held", (root) => root, { altKey: true }],
        ["an input method composes", (root) => root, { isComposing: true }],
        ["the key comes from a text field", () => document.querySelector("input")!, {}],
        ["the key comes from a dialog", () => document.querySelector("[role='dialog'] button")!, {}],
    ])("does nothing when %s", (_, target, more) => {
        const { props, root } = show();
        press(target(root), "Delete", more);
        press(target(root), " ", more);
        expect(props.onChange).not.toHaveBeenCalled();
        expect(props.onTogglePlayback).not.toHaveBeenCalled();
    });

    it.each<[string, () => Element]>([
        ["a button of the timeline", () => document.querySelector(".timeline button")!],
        ["a button of the media bin", () => document.querySelector("[data-panel='bin'] button")!],
        ["the page itself", () => document.body],
    ])("Space on %s plays, taken from the button; the editing keys stay out of the bin", (_, target) => {
        const { props } = show();
        const space = new KeyboardEvent("keydown", { key: " ", bubbles: true, cancelable: true });
        act(() => void target().dispatchEvent(space));
        expect(props.onTogglePlayback).toHaveBeenCalledTimes(1);
        expect(space.defaultPrevented).toBe(true);
        press(document.querySelector("[data-panel='bin'] button")!, "Delete");
        expect(props.onChange).not.toHaveBeenCalled();
    });

    it("edits only while the timeline has focus and nothing is busy, and never while a modal is open", () => {
        const { props, root } = show({ busy: true });
        press(root, "Delete");
        press(root, "b", { ctrlKey: true });
        expect(props.onChange).not.toHaveBeenCalled();
        cleanup();

        const shown = show();
        act(() => shown.root.blur());
        press(document.body, "Delete");
        expect(shown.props.onChange).not.toHaveBeenCalled();

        const modal = document.createElement("div");
        modal.setAttribute("aria-modal", "true");
        document.body.append(modal);
        act(() => shown.root.focus());
        press(shown.root, "Delete");
        expect(shown.props.onChange).not.toHaveBeenCalled();
        modal.remove();
    });
});
