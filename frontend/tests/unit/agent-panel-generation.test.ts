import { describe, expect, it } from "vitest";
import { refineRequest } from "../../src/features/agent-panel/panel-requests";
import { findEventMediaForm, nextToolPart } from "../../src/features/agent-panel/tool-parts";
import type { AgentEvent } from "../../src/model/agent-event";
import type { Project } from "../../src/model/project";

describe("the parameter card's form in a tool part", () => {
    const form = { ui: "vantrel.media-generation.v1", projectId: "p", mediaType: "video", prompt: "A slow pan over the harbour. ".repeat(40) };
    const prepared = (fields: Partial<AgentEvent>): AgentEvent => ({
        projectId: "p",
        stage: "tool",
        toolCallId: "call-1",
        tool: { toolName: "mcp__vantrel__prepare_media_generation" },
        toolStatus: "completed",
        content: [{ type: "content", content: { text: JSON.stringify({ result: form }) } }],
        ...fields,
    });

    it("is read from the event's whole content, longer than the detail the part keeps", () => {
        const part = nextToolPart(prepared({}), undefined, findEventMediaForm);
        expect(part.detail.length).toBe(801);
        expect(part.mediaForm).toEqual(form);
    });

    it.each([
        ["still running", prepared({ toolStatus: "in_progress" })],
        ["another tool", prepared({ tool: { toolName: "generate_image" } })],
    ])("is none for a tool part %s", (_, event) => expect(nextToolPart(event, undefined, findEventMediaForm).mediaForm).toBeUndefined());

    it("stays with the part when later events of its call carry none", () => {
        const first = nextToolPart(prepared({}), undefined, findEventMediaForm);
        const later = nextToolPart(prepared({ content: "done", toolStatus: "completed" }), first, findEventMediaForm);
        expect(later.mediaForm).toEqual(form);
    });
});

describe("refining an animation", () => {
    const project = (clips: { at: number }[], graphic: Record<string, unknown> | undefined = { templateId: "lower-third" }): Project =>
        ({
            id: "p",
            name: "Trip",
            revision: 1,
            assets: [
                { id: "mg", kind: "video", name: "Opening title", graphic },
                { id: "clip", kind: "video", name: "beach.mp4" },
            ],
            timeline: { tracks: [], clips: clips.map((clip, index) => ({ id: `c${index}`, assetId: "mg", trackId: "v1", in: 0, out: 3, ...clip })) },
        }) as Project;

    it.each([
        ["its earliest clip's start", project([{ at: 12 }, { at: 4.5 }], { templateId: "lower-third", duration: 3 }), { at: 4.5, duration: 3 }],
        ["the start when not on the timeline, five seconds by default", project([]), { at: 0, duration: 5 }],
    ])("attaches the animation at %s", (_, given, expected) => {
        expect(refineRequest(given, "mg")).toEqual({
            name: "Opening title",
            graphic: { projectId: "p", templateId: "lower-third", assetId: "mg", contentPatch: {}, ...expected },
        });
    });

    it.each([
        ["a plain video", "clip"],
        ["an asset the project does not hold", "gone"],
    ])("does nothing for %s", (_, assetId) => expect(refineRequest(project([]), assetId)).toBeUndefined());
});
