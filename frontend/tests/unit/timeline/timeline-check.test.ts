import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { motionGraphicsEngine } from "../../../src/model/asset";
import { minClipLength, roundToFrame } from "../../../src/model/frames";
import { checkTimeline } from "../../../src/model/timeline-check";
import type { Timeline } from "../../../src/model/timeline";
import { assets, caption, clip, timeline, track } from "./timeline-fixtures";

const base = () => timeline([track("v1"), track("a1", "audio")], [clip("c1", "v1", 0, 5), clip("c2", "a1", 0, 5)]);
const refusal = (value: Timeline) => {
    const result = checkTimeline(value, assets);
    return result.ok ? undefined : result.message;
};

describe("checkTimeline", () => {
    it.each<[string, (value: Timeline) => void, string | undefined]>([
        ["a sound timeline passes", () => undefined, undefined],
        ["an odd width", (value) => (value.width = 1921), "画布宽高需为偶数"],
        ["an odd height", (value) => (value.height = 1081), "画布宽高需为偶数"],
        ["graphics on an audio track", (value) => (value.tracks![1]!.role = "graphics"), "MG 需使用视频轨道"],
        ["two tracks with one id", (value) => value.tracks!.push(track("v1")), "轨道或片段 ID 重复"],
        ["two clips with one id", (value) => value.clips!.push(clip("c1", "v1", 10, 1)), "轨道或片段 ID 重复"],
        ["a missing asset", (value) => (value.clips![0]!.assetId = "gone"), "片段引用了不存在的素材或轨道"],
        ["a missing track", (value) => (value.clips![0]!.trackId = "v9"), "片段引用了不存在的素材或轨道"],
        ["a sound on a video track", (value) => (value.clips![0]!.assetId = "snd"), "音频需放到音频轨道，视频和图片需放到视频轨道"],
        ["a video on an audio track", (value) => (value.clips![1]!.assetId = "vid"), "音频需放到音频轨道，视频和图片需放到视频轨道"],
        [
            "a motion graphic beyond its render",
            (value) => value.clips!.push(clip("g", "v1", 10, 4.002, { assetId: "mg" })),
            "动画裁剪超出已渲染时长，请先延长动画实例",
        ],
        ["a motion graphic within its render", (value) => value.clips!.push(clip("g", "v1", 10, 4.001, { assetId: "mg" })), undefined],
        ["a clip shorter than 0.04 s", (value) => (value.clips![0]!.out = 0.039), "片段入出点超出素材范围"],
        ["a video beyond its source", (value) => (value.clips![0]!.out = 60.002), "片段入出点超出素材范围"],
        ["a picture of 10 hours", (value) => value.clips!.push(clip("p", "v1", 10, 36000, { assetId: "pic" })), undefined],
        ["an overlap on one track", (value) => value.clips!.push(clip("c3", "v1", 4.99, 1)), "同一轨道上的片段不能重叠，请放到另一条轨道"],
        ["an overlap within the tolerance", (value) => value.clips!.push(clip("c3", "v1", 4.9995, 1)), undefined],
        ["an overlap with a disabled clip", (value) => value.clips!.push(clip("c3", "v1", 2, 1, { enabled: false })), undefined],
        ["more than a day", (value) => value.clips!.push(clip("p", "v1", 86000, 500, { assetId: "pic" })), "时间轴不能超过 24 小时"],
        // The fixed texts come in their order: the canvas before the ids.
        [
            "the canvas is told before a duplicate id",
            (value) => {
                value.width = 1921;
                value.tracks!.push(track("v1"));
            },
            "画布宽高需为偶数",
        ],
    ])("%s", (_, change, expected) => {
        const value = base();
        change(value);
        expect(refusal(value)).toBe(expected);
    });

    it.each<[string, (value: Timeline) => void, string]>([
        ["a 201st clip", (value) => value.clips!.push(...Array.from({ length: 199 }, (_, index) => clip(`x${index}`, "v1", 10 + index, 1))), "clips"],
        ["no track", (value) => (value.tracks = []), "tracks"],
        ["17 tracks", (value) => value.tracks!.push(...Array.from({ length: 15 }, (_, index) => track(`t${index}`))), "tracks"],
        ["a width below 16", (value) => (value.width = 14), "width"],
        ["a fraction of a frame rate", (value) => (value.fps = 29.97), "fps"],
        ["an fps of 61", (value) => (value.fps = 61), "fps"],
        ["a gain above 1", (value) => (value.clips![0]!.gain = 1.5), "clips.0.gain"],
        ["a scale below 0.05", (value) => (value.clips![0]!.scale = 0.01), "clips.0.scale"],
        ["a start after a day", (value) => (value.clips![0]!.at = 86401), "clips.0.at"],
        ["an endless source end", (value) => (value.clips![0]!.out = Infinity), "clips.0.out"],
        ["a label of 121 characters", (value) => (value.clips![0]!.label = "x".repeat(121)), "clips.0.label"],
        ["a blank caption track name", (value) => (value.captionTrackName = "  "), "captionTrackName"],
        ["a caption text of 2001 characters", (value) => (value.captions = [caption("k", 0, 1, { text: "x".repeat(2001) })]), "captions.0.text"],
        ["21 highlight words", (value) => (value.captions = [caption("k", 0, 1, { highlights: Array(21).fill("w") })]), "captions.0.highlights"],
        ["a track without its enabled flag", (value) => delete value.tracks![0]!.enabled, "tracks.0.enabled"],
    ])("refuses %s with the schema's message at its path", (_, change, path) => {
        const value = base();
        change(value);
        expect(refusal(value)).toMatch(new RegExp(`^${path.replace(/\./g, "\\.")}: `));
    });

    it("answers a copy with the fades held to the clip's length, keeping members it does not know", () => {
        const value = base();
        Object.assign(value.clips![0]!, { fadeIn: 9, fadeOut: 1, note: "kept" });
        const result = checkTimeline(value, assets);
        if (!result.ok) throw new Error(result.message);
        expect(result.timeline.clips[0]).toMatchObject({ fadeIn: 5, fadeOut: 1, note: "kept" });
        expect(value.clips![0]!.fadeIn).toBe(9);
    });
});

describe("frames", () => {
    it.each([
        [24, 1 / 24],
        [25, 1 / 25],
        [30, 2 / 30],
        [60, 3 / 60],
        [1, 1],
    ])("minClipLength at %i fps is %f s", (fps, expected) => {
        expect(minClipLength(fps)).toBeCloseTo(expected, 12);
    });

    it.each([
        [1.01, 30, 1],
        [1.02, 30, 31 / 30],
        [0.5, 1, 1],
        [2.49, 2, 2.5],
    ])("roundToFrame(%f, %i) is %f", (time, fps, expected) => {
        expect(roundToFrame(time, fps)).toBeCloseTo(expected, 12);
    });
});

describe("the motion-graphics engine", () => {
    it("is the text the backend writes into every animation", () => {
        const header = readFileSync(join(__dirname, "../../../../src/store/asset_record.h"), "utf8");
        expect(header).toContain(`kAnimationEngine = "${motionGraphicsEngine}";`);
    });
});
