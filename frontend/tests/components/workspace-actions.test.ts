/** @vitest-environment jsdom */
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Bridge } from "../../src/bridge/bridge";
import type { CommandContext } from "../../src/commands/page-command";
import { runCommand } from "../../src/commands/run-command";
import { commitTimeline as commitCommand } from "../../src/commands/timeline-commands";
import { addAssetToTimeline, addUnusedAssets } from "../../src/commands/workspace-actions";
import type { Asset } from "../../src/model/asset";
import type { Project } from "../../src/model/project";
import type { Timeline } from "../../src/model/timeline";
import {
    adopt,
    appStore,
    backToTimeline,
    playFrom,
    previewAsset,
    previewTemplate,
    receiveStartup,
    resetAppStore,
    seekTo,
    setBusyLabel,
} from "../../src/store/app-store";

const assets: Asset[] = [
    { id: "vid", kind: "video", name: "Video", duration: 8 },
    { id: "pic", kind: "image", name: "Picture" },
    { id: "snd", kind: "audio", name: "Sound", duration: 3 },
    { id: "mg", kind: "image", name: "Title", graphic: { engine: "remotion", duration: 4 } },
];
const timeline: Timeline = {
    fps: 30,
    tracks: [
        { id: "v1", name: "V1", kind: "video", enabled: true, muted: false },
        { id: "a1", name: "A1", kind: "audio", enabled: true, muted: false },
    ],
    clips: [{ id: "c1", assetId: "vid", trackId: "v1", at: 0, in: 0, out: 8, enabled: true }],
};
const project: Project = { id: "p1", name: "Trip", revision: 3, assets, timeline };

/** The placements run through the path; the timeline commit they end in answers `commitAnswer`. */
function setUp(commitAnswer = true) {
    const commitTimeline = vi.fn((_: Timeline, __: string) => Promise.resolve(commitAnswer));
    const context: CommandContext = {
        bridge: {} as Bridge,
        run: (command, ...args) =>
            (command as unknown) === commitCommand ? commitTimeline(...(args as unknown as [Timeline, string])) : runCommand(context, command, ...args),
    };
    const actions = {
        addAssetToTimeline: (assetId: string, at?: number, trackId?: string) => runCommand(context, addAssetToTimeline, assetId, at, trackId),
        addUnusedAssets: () => runCommand(context, addUnusedAssets),
    };
    return { commitTimeline, actions };
}
const committedClip = (commit: ReturnType<typeof setUp>["commitTimeline"], assetId: string) =>
    commit.mock.calls[0]![0].clips!.find((clip) => clip.assetId === assetId)!;

describe("workspace actions", () => {
    beforeEach(() => {
        resetAppStore();
        receiveStartup({ appVersion: "1", mediaBaseUrl: "", projects: [project], jobs: [] });
    });

    it("adds at the playhead under its reason and selects the new clip", async () => {
        const { commitTimeline, actions } = setUp();
        seekTo(2);
        expect(await actions.addAssetToTimeline("pic")).toBe(true);
        const clip = committedClip(commitTimeline, "pic");
        expect([clip.trackId, clip.at, clip.out]).toEqual([expect.not.stringMatching(/^v1$/), 2, 5]);
        expect(commitTimeline.mock.calls[0]![1]).toBe("添加素材到时间轴");
        expect(appStore.get().selection).toEqual({ clipId: clip.id, clipIds: [clip.id] });
    });

    it("while a preview plays adds at the remembered timeline time", async () => {
        const { commitTimeline, actions } = setUp();
        seekTo(9);
        previewAsset(assets[0]!);
        expect(appStore.get().playhead.time).toBe(0);
        await actions.addAssetToTimeline("snd");
        expect(committedClip(commitTimeline, "snd").at).toBe(9);
    });

    it("commits a motion graphic as one, and refuses it on an audio lane with the notice", async () => {
        const { commitTimeline, actions } = setUp();
        expect(await actions.addAssetToTimeline("mg", 1, "a1")).toBe(false);
        expect(commitTimeline).not.toHaveBeenCalled();
        expect(appStore.get().notice).toBe("请拖到 MG 轨道，或点击素材上的＋自动加入");
        await actions.addAssetToTimeline("mg", 1);
        expect(commitTimeline.mock.calls[0]![1]).toBe("加入 MG 素材");
    });

    it("changes nothing while busy, and keeps the selection when the commit fails", async () => {
        const busy = setUp();
        setBusyLabel("Saving");
        expect(await busy.actions.addAssetToTimeline("pic")).toBe(false);
        expect(busy.commitTimeline).not.toHaveBeenCalled();
        setBusyLabel("");
        const failing = setUp(false);
        expect(await failing.actions.addAssetToTimeline("pic")).toBe(false);
        expect(appStore.get().selection.clipId).toBe("");
    });

    it("appends the unused assets in one commit", async () => {
        const { commitTimeline, actions } = setUp();
        await actions.addUnusedAssets();
        expect(commitTimeline).toHaveBeenCalledOnce();
        expect(commitTimeline.mock.calls[0]![1]).toBe("顺序加入素材");
        expect(commitTimeline.mock.calls[0]![0].clips!.map((clip) => [clip.assetId, clip.at])).toEqual([
            ["vid", 0],
            ["pic", 8],
            ["snd", 0],
            ["mg", 0],
        ]);
    });
});

describe("playhead and previews", () => {
    beforeEach(() => {
        resetAppStore();
        receiveStartup({ appVersion: "1", mediaBaseUrl: "", projects: [project], jobs: [] });
    });
    const state = () => {
        const { playhead, preview } = appStore.get();
        return [playhead.time, playhead.playing, playhead.rememberedTime, preview.assetId];
    };

    it.each<[string, () => void, unknown[]]>([
        ["a video preview plays from 0 and keeps the timeline time", () => (seekTo(3), previewAsset(assets[0]!)), [0, true, 3, "vid"]],
        ["a still picture is shown, not played", () => (seekTo(3), previewAsset(assets[1]!)), [0, false, 3, "pic"]],
        ["a motion graphic plays", () => (seekTo(3), previewAsset(assets[3]!)), [0, true, 3, "mg"]],
        ["a second preview keeps the first remembered time", () => (seekTo(3), previewAsset(assets[0]!), previewAsset(assets[2]!)), [0, true, 3, "snd"]],
        ["back to the timeline returns to the remembered time, stopped", () => (seekTo(3), previewAsset(assets[0]!), backToTimeline()), [3, false, 3, ""]],
        ["back to the timeline holds the time to the timeline's length", () => (seekTo(30), previewAsset(assets[0]!), backToTimeline()), [8, false, 30, ""]],
        [
            "a template preview after an asset's keeps the first remembered time",
            () => (seekTo(3), previewAsset(assets[0]!), previewTemplate("t"), backToTimeline()),
            [3, false, 3, ""],
        ],
        ["playing from a time leaves the preview", () => (previewAsset(assets[0]!), playFrom(4)), [4, true, 4, ""]],
        ["seeking stops and leaves the preview", () => (previewAsset(assets[0]!), seekTo(5)), [5, false, 5, ""]],
    ])("%s", (_, steps, expected) => {
        steps();
        expect(state()).toEqual(expected);
    });
});

describe("a new revision of the open project", () => {
    beforeEach(() => {
        resetAppStore();
        receiveStartup({ appVersion: "1", mediaBaseUrl: "", projects: [project], jobs: [] });
    });
    const shorter: Project = { ...project, revision: 4, timeline: { ...timeline, clips: [{ ...timeline.clips![0]!, out: 2 }] } };
    const withoutVideo: Project = { ...project, revision: 4, assets: assets.slice(1) };

    it.each<[string, () => void, Project, unknown[]]>([
        ["holds a playhead past the new end to it and stops", () => playFrom(6), shorter, [2, false, ""]],
        ["leaves a playhead within the timeline alone", () => playFrom(1), shorter, [1, true, ""]],
        ["drops the preview of an asset it no longer holds", () => (seekTo(1), previewAsset(assets[0]!)), withoutVideo, [0, false, ""]],
        ["keeps the preview of an asset it still holds", () => (seekTo(1), previewAsset(assets[0]!)), shorter, [0, true, "vid"]],
    ])("%s", (_, steps, next, expected) => {
        steps();
        adopt(next);
        const { playhead, preview } = appStore.get();
        expect([playhead.time, playhead.playing, preview.assetId]).toEqual(expected);
    });
});
