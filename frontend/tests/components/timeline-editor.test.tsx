/** @vitest-environment jsdom */
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TimelineEditor } from "../../src/features/timeline/timeline-editor";
import type { TimelineEditorProps } from "../../src/features/timeline/timeline-editor-props";
import { setInterfaceLocale } from "../../src/language/language";
import type { Timeline } from "../../src/model/timeline";
import { clip, timeline, track } from "../unit/timeline/timeline-fixtures";
import { timelineEditorProps } from "../support/timeline-editor-props";

function show(shown: Timeline, more: Partial<TimelineEditorProps> = {}) {
    const props: TimelineEditorProps = { ...timelineEditorProps(shown), onDropAsset: vi.fn(), ...more };
    render(<TimelineEditor {...props} />);
    return props;
}

/** A drag event's data as a browser gives it: the types, and the data on drop. */
const dragData = (entries: Record<string, string>) => ({ types: Object.keys(entries), getData: (type: string) => entries[type] ?? "", dropEffect: "none" });

/** A drop at `clientX` (jsdom has no DragEvent, so a mouse event carries the data). */
function drop(target: Element, clientX: number, entries: Record<string, string>) {
    const event = new MouseEvent("drop", { bubbles: true, cancelable: true, clientX });
    Object.defineProperty(event, "dataTransfer", { value: dragData(entries) });
    fireEvent(target, event);
}

const twoTracks = () => timeline([track("v1"), track("v2"), track("a1", "audio")], [clip("a", "v1", 0, 2), clip("b", "v1", 4, 2)]);

describe("the timeline editor", () => {
    beforeEach(() => {
        setInterfaceLocale("en");
        // 100 px a second; the lanes begin 88 px from the content's left edge (0 in jsdom).
        localStorage.setItem("vantrel.timelineZoom", "100");
    });
    afterEach(() => {
        cleanup();
        vi.useRealTimers();
    });

    it("takes an asset dropped on a lane at the snapped time under the pointer, and nothing else", () => {
        const props = show(twoTracks());
        const lane = document.querySelector('[data-track-id="v2"]')!;
        fireEvent.dragOver(lane, { dataTransfer: dragData({ "application/x-vantrel-asset": "pic" }) });
        expect(lane.classList.contains("is-drop-target")).toBe(true);
        drop(lane, 88 + 203, { "application/x-vantrel-asset": "pic" });
        expect(props.onDropAsset).toHaveBeenCalledWith("pic", 2, "v2");
        drop(lane, 88 + 300, { "application/x-vantrel-asset": "pic" });
        expect(props.onDropAsset).toHaveBeenLastCalledWith("pic", 3, "v2");
        drop(lane, 88 + 300, { Files: "" });
        expect(props.onDropAsset).toHaveBeenCalledTimes(2);
    });

    it("takes no drop while busy", () => {
        const props = show(twoTracks(), { busy: true });
        drop(document.querySelector('[data-track-id="v2"]')!, 300, { "application/x-vantrel-asset": "pic" });
        expect(props.onDropAsset).not.toHaveBeenCalled();
    });

    it("removes an empty track at once and asks before a track with clips", async () => {
        const props = show(twoTracks());
        fireEvent.click(screen.getByRole("button", { name: "删除轨道 V2" }));
        expect(props.onChange).toHaveBeenCalledWith(expect.objectContaining({ tracks: [track("v1"), track("a1", "audio")] }), "删除空轨道");

        fireEvent.click(screen.getByRole("button", { name: "删除轨道 V1" }));
        const dialog = screen.getByRole("dialog", { name: "Delete track “V1”" });
        expect(dialog.textContent).toContain("This removes, from this track, 2 clips. Original media is kept");
        await act(async () => fireEvent.click(screen.getByRole("button", { name: "Delete track and clips" })));
        const [sent, reason] = vi.mocked(props.onChange).mock.calls[1]!;
        expect(reason).toBe("删除轨道及片段");
        expect(sent.tracks!.map((item) => item.id)).toEqual(["v2", "a1"]);
        expect(sent.clips).toEqual([]);
    });

    it("shows a refused change as the hint for 3.5 s and sends nothing", () => {
        vi.useFakeTimers();
        const props = show({ ...twoTracks(), width: 1921 });
        fireEvent.click(screen.getAllByRole("button", { name: "Mute track" })[0]!);
        expect(props.onChange).not.toHaveBeenCalled();
        const hint = document.querySelector(".timeline-hint")!;
        expect(hint.textContent).toBe("The canvas width and height must be even");
        act(() => vi.advanceTimersByTime(3400));
        expect(hint.textContent).not.toBe("");
        act(() => vi.advanceTimersByTime(200));
        expect(hint.textContent).toBe("");
    });

    it("draws video tracks last on top, then audio, and hides clips of a missing asset", () => {
        show(
            timeline(
                [track("v1"), track("v2"), track("a1", "audio"), track("a2", "audio")],
                [clip("a", "v1", 0, 2), clip("gone", "v2", 0, 2, { assetId: "nothing" })],
            ),
        );
        const rows = [...document.querySelectorAll("[data-row]")].map((row) => row.getAttribute("data-row"));
        expect(rows).toEqual(["v2", "v1", "a1", "a2"]);
        expect(document.querySelector('[data-clip-id="gone"]')).toBeNull();
        expect(document.querySelector('[data-clip-id="a"]')).not.toBeNull();
    });

    it("hides a waveform that fails to load, makes it again once and shows it with a fresh URL", async () => {
        let ready = false;
        const onPrepareWaveform = vi.fn(() => Promise.resolve(ready));
        show(timeline([track("v1"), track("a1", "audio")], [clip("music", "a1", 1, 4, { in: 2 })]), { onPrepareWaveform });
        const image = document.querySelector<HTMLImageElement>(".timeline-clip__waveform")!;
        // The whole 60 s source is drawn, moved left by the clip's 2 s into it.
        expect([image.style.width, image.style.left]).toEqual(["1500%", "-50%"]);
        await act(async () => fireEvent.error(image));
        expect(onPrepareWaveform).toHaveBeenCalledWith("snd");
        expect(image.style.display).toBe("none");
        cleanup();

        ready = true;
        show(timeline([track("v1"), track("a1", "audio")], [clip("music", "a1", 1, 4, { in: 2 })]), { onPrepareWaveform });
        const again = document.querySelector<HTMLImageElement>(".timeline-clip__waveform")!;
        await act(async () => fireEvent.error(again));
        expect(again.style.display).toBe("");
        expect(again.getAttribute("src")).toMatch(/\/p1\/waveform\/snd\?t=\d+$/);
    });
});
