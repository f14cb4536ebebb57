/** @vitest-environment jsdom */
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TimelineEditor } from "../../src/features/timeline/timeline-editor";
import type { TimelineEditorProps } from "../../src/features/timeline/timeline-editor-props";
import { setInterfaceLocale } from "../../src/language/language";
import { caption, clip, timeline, track } from "../unit/timeline/timeline-fixtures";
import { timelineEditorProps } from "../support/timeline-editor-props";

function show(more: Partial<TimelineEditorProps> = {}) {
    const props = {
        ...timelineEditorProps(timeline([track("v1")], [clip("video", "v1", 1, 2), clip("title", "v1", 4, 2, { assetId: "mg" })], [caption("k", 1.5, 2.5)])),
        ...more,
    } satisfies TimelineEditorProps;
    render(<TimelineEditor {...props} />);
    return props;
}

/** A press and release without moving, as a pointer gives them (jsdom has no PointerEvent). */
function click(target: Element, more: MouseEventInit = {}) {
    act(() => {
        target.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, cancelable: true, button: 0, clientX: 200, clientY: 10, ...more }));
        window.dispatchEvent(new MouseEvent("pointerup", { bubbles: true, button: 0, clientX: more.clientX ?? 200, clientY: 10 }));
    });
}

const block = (id: string) => document.querySelector(`[data-clip-id="${id}"] .timeline-clip__text`)!;

describe("clicks on the lanes", () => {
    beforeEach(() => {
        setInterfaceLocale("en");
        vi.useFakeTimers({ toFake: ["Date"] });
        vi.setSystemTime(new Date("2026-01-05T10:00:00Z"));
    });
    afterEach(() => {
        cleanup();
        vi.useRealTimers();
    });

    it("selects an unselected clip without seeking, then the click seeks to its start", () => {
        const props = show();
        click(block("video"));
        expect(props.onSelect).toHaveBeenCalledWith("video", false);
        expect(props.onSeek).toHaveBeenCalledWith(1);
        expect(props.onPlayAt).not.toHaveBeenCalled();
    });

    it.each<[string, string, number, "onPlayAt" | "onEditGraphic" | undefined]>([
        ["a second click within 400 ms plays a video clip from its start", "video", 400, "onPlayAt"],
        ["a second click within 400 ms opens a motion graphic's editor", "title", 300, "onEditGraphic"],
        ["a second click after 400 ms only seeks again", "video", 401, undefined],
    ])("%s", (_, id, gap, handler) => {
        const props = show();
        click(block(id));
        vi.setSystemTime(Date.now() + gap);
        click(block(id));
        if (handler === "onPlayAt") expect(props.onPlayAt).toHaveBeenCalledWith(1);
        if (handler === "onEditGraphic") expect(props.onEditGraphic).toHaveBeenCalledWith("mg");
        if (!handler) {
            expect(props.onPlayAt).not.toHaveBeenCalled();
            expect(props.onSeek).toHaveBeenCalledTimes(2);
        }
    });

    it("Shift with a click toggles a clip and a caption in their selections", () => {
        const props = show();
        click(block("video"), { shiftKey: true });
        expect(props.onToggleSelect).toHaveBeenCalledWith("video");
        expect(props.onSeek).not.toHaveBeenCalled();
        const captionBlock = document.querySelector('[data-caption-id="k"]')!;
        click(captionBlock, { shiftKey: true });
        expect(captionBlock.classList.contains("is-selected")).toBe(true);
    });

    it("a click on a caption selects it alone and seeks to its start", () => {
        const props = show({ selectedClipIds: ["video"], selectedClipId: "video" });
        const captionBlock = document.querySelector('[data-caption-id="k"]')!;
        click(captionBlock);
        expect(props.onSelectMany).toHaveBeenCalledWith([]);
        expect(props.onSeek).toHaveBeenCalledWith(1.5);
        expect(captionBlock.classList.contains("is-selected")).toBe(true);
    });

    it("a click on empty lane space clears both selections and seeks there", () => {
        localStorage.setItem("vantrel.timelineZoom", "100");
        const props = show();
        click(document.querySelector('[data-track-id="v1"]')!, { clientX: 88 + 351 });
        expect(props.onSelectMany).toHaveBeenCalledWith([]);
        // 3.51 s on the 30 fps grid.
        expect(props.onSeek).toHaveBeenCalledWith(3.5);
    });

    it("ignores presses while busy", () => {
        const props = show({ busy: true });
        click(block("video"));
        expect(props.onSelect).not.toHaveBeenCalled();
        expect(props.onSeek).not.toHaveBeenCalled();
    });
});
