import { describe, expect, it } from "vitest";
import { projectMedia, type Project } from "../../src/model/project";
import { timelineDuration, type Timeline } from "../../src/model/timeline";

const track = (id: string, enabled = true) => ({ id, name: id, kind: "video" as const, enabled, muted: false });
const clip = (id: string, trackId: string, at: number, length: number, enabled = true) => ({ id, assetId: "a", trackId, at, in: 1, out: 1 + length, enabled });

describe("timelineDuration", () => {
    it.each<[string, Timeline | undefined, number]>([
        ["no timeline", undefined, 0],
        ["no clips", { tracks: [track("v1")], clips: [] }, 0],
        ["the latest end of an enabled clip", { tracks: [track("v1")], clips: [clip("c1", "v1", 0, 5), clip("c2", "v1", 2, 4)] }, 6],
        ["a disabled clip does not count", { tracks: [track("v1")], clips: [clip("c1", "v1", 0, 5), clip("c2", "v1", 5, 4, false)] }, 5],
        [
            "a clip on a disabled track does not count",
            { tracks: [track("v1"), track("v2", false)], clips: [clip("c1", "v1", 0, 2), clip("c2", "v2", 0, 9)] },
            2,
        ],
        ["a clip on a missing track does not count", { tracks: [track("v1")], clips: [clip("c1", "v9", 0, 2)] }, 0],
    ])("%s", (_, timeline, expected) => {
        expect(timelineDuration(timeline)).toBe(expected);
    });
});

describe("projectMedia", () => {
    it("gives a project's assets and timeline as they are", () => {
        const timeline: Timeline = { tracks: [track("v1")], clips: [] };
        const project: Project = { id: "p", name: "p", revision: 1, assets: [], timeline };
        expect(projectMedia(project).timeline).toBe(timeline);
    });

    it("builds an older single-source project's asset and timeline from its medium and enabled segments", () => {
        const project: Project = {
            id: "p",
            name: "p",
            revision: 1,
            media: { path: "/m.mp4", width: 1280, height: 720, fps: 99.6 },
            segments: [
                { id: "s1", label: "one", start: 2, end: 5 },
                { id: "s2", start: 5, end: 6, enabled: false },
                { id: "s3", start: 8, end: 10 },
            ],
        };
        const { assets, timeline } = projectMedia(project);
        expect(assets).toEqual([{ path: "/m.mp4", width: 1280, height: 720, fps: 99.6, id: "source", kind: "video" }]);
        expect(timeline).toMatchObject({ width: 1280, height: 720, fps: 60 });
        expect(timeline.clips?.map((c) => [c.id, c.at, c.in, c.out, c.label])).toEqual([
            ["s1", 0, 2, 5, "one"],
            ["s3", 3, 8, 10, ""],
        ]);
    });

    it("gives no asset and the default canvas without a medium", () => {
        const { assets, timeline } = projectMedia({ id: "p", name: "p", revision: 1 });
        expect(assets).toEqual([]);
        expect(timeline).toMatchObject({ width: 1920, height: 1080, fps: 30, clips: [] });
    });
});
