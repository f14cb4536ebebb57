/** @vitest-environment jsdom */
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CommandsContext } from "../../src/commands/commands-context";
import type { FrameCommands } from "../../src/commands/frame-commands";
import { MotionLibrary } from "../../src/features/motion-library/motion-library";
import { TemplateEditor, type TemplateEditorProps } from "../../src/features/template-editor/template-editor";
import { setInterfaceLocale } from "../../src/language/language";
import type { Asset } from "../../src/model/asset";
import { graphicAttachment } from "../../src/model/graphic-attachment";
import { findTemplate } from "../../src/model/motion-catalogue";
import { templateParams, type MotionParams } from "../../src/model/motion-params";
import type { Project } from "../../src/model/project";
import { stubLibraryBrowser } from "../support/library-stubs";

const project = { id: "p1", name: "Film", revision: 3, assets: [], timeline: { width: 1280, height: 720, fps: 25, tracks: [], clips: [] } } as Project;
const checked = (templateId: string, patch: unknown = {}): MotionParams => {
    const result = templateParams(templateId, patch);
    if (!result.ok) throw new Error(result.message);
    return result.value;
};

beforeEach(() => {
    setInterfaceLocale("zh");
    stubLibraryBrowser();
});
afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
});

describe("graphicAttachment", () => {
    const storedParams = { text: "林乔", accent: "#ff0000" };
    const stored = { id: "mg", kind: "image", name: "Title", graphic: { templateId: "lower-third", params: storedParams } } as Asset;
    it.each([
        ["the template's own parameters", checked("lower-third"), undefined, {}],
        ["a changed text against the defaults", checked("lower-third", { text: "林乔" }), undefined, { text: "林乔" }],
        ["the stored parameters of the asset", checked("lower-third", storedParams), stored, {}],
        ["a value changed back to the default against the asset", checked("lower-third", { text: "林乔" }), stored, { accent: "#b8f26a" }],
        ["a number that JSON cannot carry", { ...checked("lower-third"), fontScale: Number.NaN, radius: 4 }, undefined, { radius: 4 }],
    ])("carries only the content that differs: %s", (_, params, asset, contentPatch) => {
        const attachment = graphicAttachment("p1", "lower-third", params, 2, 5, asset);
        expect(attachment.contentPatch).toEqual(contentPatch);
        expect(attachment.assetId).toBe(asset?.id);
        expect("assetId" in attachment).toBe(asset !== undefined);
    });
});

// Rendering the whole library in jsdom takes seconds on a busy machine.
describe("attachments from the library and the editor", { timeout: 30_000 }, () => {
    it("a library card attaches the template's defaults, to be made rather than placed", () => {
        const commands = { sendToAgent: vi.fn(), previewTemplate: vi.fn() };
        render(
            <CommandsContext.Provider value={commands as unknown as FrameCommands}>
                <MotionLibrary project={project} busy={false} />
            </CommandsContext.Provider>,
        );
        fireEvent.click(screen.getByLabelText("附加 人物姓名条 到对话"));
        expect(commands.sendToAgent).toHaveBeenCalledWith(
            "",
            { projectId: "p1", templateId: "lower-third", at: 0, duration: 5, insert: false, contentPatch: {} },
            "人物姓名条",
        );
    });

    function showEditor(more: Partial<TemplateEditorProps> = {}) {
        const template = findTemplate("lower-third");
        if (!template.ok) throw new Error(template.message);
        const props: TemplateEditorProps = {
            template: template.value,
            project,
            initialParams: checked("lower-third"),
            at: 4.5,
            busy: false,
            onClose: vi.fn(),
            onSave: vi.fn(() => Promise.resolve(true)),
            onAgent: vi.fn(),
            ...more,
        };
        render(<TemplateEditor {...props} />);
        return props;
    }

    it("the editor attaches its unsaved accent and nothing else", () => {
        const props = showEditor();
        fireEvent.change(screen.getByLabelText("强调色"), { target: { value: "#3366ff" } });
        fireEvent.click(screen.getByRole("button", { name: "附加到对话" }));
        expect(props.onAgent).toHaveBeenCalledWith(
            "",
            { projectId: "p1", templateId: "lower-third", at: 4.5, duration: 5, insert: true, contentPatch: { accent: "#3366ff" } },
            "人物姓名条",
        );
    });

    it("an instance saved only to the assets is attached without being placed, and an edit names its asset", () => {
        let props = showEditor();
        fireEvent.change(screen.getByLabelText("保存位置"), { target: { value: "assets" } });
        fireEvent.click(screen.getByRole("button", { name: "附加到对话" }));
        expect(props.onAgent).toHaveBeenCalledWith("", expect.objectContaining({ insert: false, contentPatch: {} }), "人物姓名条");
        cleanup();

        const asset = { id: "mg", kind: "image", name: "Opening name", graphic: { templateId: "lower-third", duration: 6, params: { text: "林乔" } } } as Asset;
        props = showEditor({ asset, initialParams: checked("lower-third", { text: "林乔" }) });
        expect(screen.queryByLabelText("保存位置")).toBeNull();
        fireEvent.click(screen.getByRole("button", { name: "附加到对话" }));
        expect(props.onAgent).toHaveBeenCalledWith(
            "",
            expect.objectContaining({ assetId: "mg", duration: 6, insert: false, contentPatch: {} }),
            "Opening name",
        );
    });
});
