/** @vitest-environment jsdom */
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CommandsContext } from "../../src/commands/commands-context";
import type { FrameCommands } from "../../src/commands/frame-commands";
import { MotionLibrary } from "../../src/features/motion-library/motion-library";
import { TemplateEditorHost } from "../../src/features/template-editor/template-editor-host";
import { CaptionList } from "../../src/features/transcript/caption-list";
import { setInterfaceLocale } from "../../src/language/language";
import type { Project } from "../../src/model/project";
import { changePanels, receiveStartup, resetAppStore, selectProject } from "../../src/store/app-store";
import { HintLayer, hintPlacement } from "../../src/ui/hint-layer";
import { hintDelay } from "../../src/ui/hint-tracker";
import { stubLibraryBrowser } from "../support/library-stubs";

const project = { id: "p1", name: "Film", revision: 3, assets: [], timeline: { width: 1280, height: 720, fps: 25, tracks: [], clips: [] } } as Project;
const captions = [{ id: "c1", start: 0, end: 2, text: "Morning at the harbour" }];

// jsdom has no pointer events: a mouse event with a pointer type stands in.
class TestPointerEvent extends MouseEvent {
    readonly pointerType: string;
    constructor(type: string, init: PointerEventInit = {}) {
        super(type, init);
        this.pointerType = init.pointerType ?? "mouse";
    }
}

const hint = () => screen.queryByRole("tooltip");
const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const hover = (element: Element) => fireEvent.pointerOver(element, { clientX: 40, clientY: 10 });

beforeEach(() => {
    vi.useFakeTimers();
    vi.stubGlobal("PointerEvent", TestPointerEvent);
    stubLibraryBrowser();
    setInterfaceLocale("en");
    resetAppStore();
});
afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.unstubAllGlobals();
});

function showCaptions() {
    render(
        <>
            <CaptionList captions={captions} editable onSeek={() => undefined} onChange={() => undefined} />
            <HintLayer />
        </>,
    );
    return screen.getByRole("button", { name: "Morning at the harbour" });
}

describe("hints of the caption list", () => {
    it("shows a caption's hint after the delay and hides it for good when the press starts editing", () => {
        const text = showCaptions();
        hover(text);
        wait(hintDelay - 1);
        expect(hint()).toBeNull();
        wait(1);
        expect(hint()?.textContent).toBe("Click to edit the text");

        fireEvent.pointerDown(text);
        expect(hint()).toBeNull();
        fireEvent.click(text);
        const field = screen.getByRole("textbox", { name: "Transcript text" });
        hover(field);
        wait(hintDelay * 4);
        expect(hint()).toBeNull();
    });

    it.each([
        ["a key", (target: Element) => fireEvent.keyDown(target, { key: "a" })],
        ["a scroll", (target: Element) => fireEvent.scroll(target)],
        ["the wheel", (target: Element) => fireEvent.wheel(target)],
        ["the window losing focus", () => fireEvent.blur(window)],
    ])("hides on %s and stays away until the pointer comes back", (_, dismiss) => {
        const text = showCaptions();
        hover(text);
        wait(hintDelay);
        expect(hint()).not.toBeNull();
        dismiss(text);
        expect(hint()).toBeNull();
        wait(hintDelay * 2);
        expect(hint()).toBeNull();

        fireEvent.pointerOver(screen.getByRole("searchbox", { name: "Search transcript" }));
        hover(text);
        wait(hintDelay);
        expect(hint()?.textContent).toBe("Click to edit the text");
    });

    it("keeps a hint while another panel scrolls", () => {
        const text = showCaptions();
        const panel = document.body.appendChild(document.createElement("div"));
        hover(text);
        wait(hintDelay);
        fireEvent.scroll(panel);
        expect(hint()?.textContent).toBe("Click to edit the text");
        panel.remove();
    });

    it("shows nothing for a touch, nor after the pointer left before the delay", () => {
        const text = showCaptions();
        fireEvent.pointerOver(text, { pointerType: "touch" });
        wait(hintDelay * 2);
        expect(hint()).toBeNull();
        hover(text);
        fireEvent.pointerOut(text, { relatedTarget: null });
        wait(hintDelay * 2);
        expect(hint()).toBeNull();
    });

    it("hides a hint whose control went away", () => {
        const text = showCaptions();
        hover(text);
        wait(hintDelay);
        expect(hint()).not.toBeNull();
        cleanup();
        render(<HintLayer />);
        wait(hintDelay);
        expect(hint()).toBeNull();
    });
});

// Rendering the whole library in jsdom takes seconds on a busy machine.
describe("hints of the motion library under the template editor", { timeout: 30_000 }, () => {
    function showLibrary() {
        receiveStartup({ appVersion: "1", mediaBaseUrl: "", projects: [project], jobs: [] });
        selectProject("p1");
        const commands = { sendToAgent: vi.fn(), previewTemplate: vi.fn(), saveGraphic: vi.fn() };
        render(
            <CommandsContext.Provider value={commands as unknown as FrameCommands}>
                <MotionLibrary project={project} busy={false} />
                <TemplateEditorHost />
                <HintLayer />
            </CommandsContext.Provider>,
        );
        return screen.getAllByRole("button", { name: /^Adjust and add / })[0];
    }

    it("hides the add button's hint when the editor opens and shows none beneath it, but those inside it", () => {
        const add = showLibrary();
        hover(add);
        wait(hintDelay);
        expect(hint()?.textContent).toBe("Adjust settings, then add");

        fireEvent.pointerDown(add);
        fireEvent.click(add);
        const editor = screen.getByRole("dialog");
        expect(hint()).toBeNull();
        // The pointer rests where the button was, and moves on over what lies beneath the dialog.
        hover(add);
        wait(hintDelay * 2);
        expect(hint()).toBeNull();
        hover(editor);
        hover(add);
        wait(hintDelay * 2);
        expect(hint()).toBeNull();

        hover(screen.getByRole("button", { name: "Play animation preview" }));
        wait(hintDelay);
        expect(hint()?.textContent).toBe("Play animation preview");
        expect(editor.contains(hint())).toBe(false);
    });

    it("hides a shown hint at once when a dialog opens without a press", () => {
        const add = showLibrary();
        hover(add);
        wait(hintDelay);
        expect(hint()).not.toBeNull();
        act(() => changePanels({ templateEditor: { templateId: "title" } }));
        expect(screen.getByRole("dialog")).toBeTruthy();
        expect(hint()).toBeNull();
        act(() => changePanels({ templateEditor: undefined }));
        expect(screen.queryByRole("dialog")).toBeNull();
        fireEvent.pointerOver(document.body);
        hover(add);
        wait(hintDelay);
        expect(hint()?.textContent).toBe("Adjust settings, then add");
    });
});

describe("where a hint stands", () => {
    const view = { width: 1280, height: 800 };
    const box = { width: 200, height: 30 };
    const rect = (left: number, top: number, width: number, height: number) =>
        ({ left, top, width, height, right: left + width, bottom: top + height }) as DOMRect;
    it.each([
        ["under its control, centred on the pointer", rect(300, 100, 80, 32), 340, { left: 240, top: 138 }],
        ["above a control at the window's foot", rect(300, 760, 80, 32), 340, { left: 240, top: 724 }],
        ["inside the window's right edge", rect(1240, 100, 32, 32), 1256, { left: 1072, top: 138 }],
        ["inside the window's left edge", rect(0, 100, 32, 32), 10, { left: 8, top: 138 }],
        ["inside the window for a control as tall as the window", rect(0, 0, 400, 800), 200, { left: 100, top: 8 }],
    ])("%s", (_, anchor, pointerX, placed) => {
        expect(hintPlacement(anchor, pointerX, box, view)).toEqual(placed);
    });
});
