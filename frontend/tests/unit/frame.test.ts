import { afterEach, describe, expect, it } from "vitest";
import { formatClock, mediaUrl } from "../../src/bridge/media-url";
import { failureMessage, stripInvokeError } from "../../src/failures/failure-text";
import type { Project } from "../../src/model/project";
import { adoptProject, knownRevisions, mergeRefresh, type Backend } from "../../src/store/project-copies";
import { setInterfaceLocale } from "../../src/language/language";

const project = (id: string, revision: number, name = id): Project => ({ id, name, revision });
const state = (...projects: Project[]): Backend => ({ appVersion: "1.0.0", mediaBaseUrl: "http://m", projects, jobs: [] });
const summary = (result: Backend | undefined) => result?.projects.map((p) => `${p.id}@${p.revision}:${p.name}`);

describe("frame: project copies", () => {
    it.each([
        ["a higher held revision is kept", state(project("a", 6, "held")), [project("a", 5, "new")], ["a@6:held"]],
        ["a higher refreshed revision replaces", state(project("a", 5, "held")), [project("a", 6, "new")], ["a@6:new"]],
        ["an equal revision replaces", state(project("a", 5, "held")), [project("a", 5, "new")], ["a@5:new"]],
        [
            "a missing project is gone, the result's order holds",
            state(project("a", 1), project("b", 1)),
            [project("c", 1), project("b", 1)],
            ["c@1:c", "b@1:b"],
        ],
    ])("mergeRefresh: %s", (_, held, projects, expected) => {
        expect(summary(mergeRefresh(held, { projects, jobs: [] }))).toEqual(expected);
    });

    it("mergeRefresh keeps the held copy of a project answered as unchanged, and drops one it does not hold", () => {
        const held = state(project("a", 4, "held"), project("b", 2));
        const merged = mergeRefresh(held, {
            projects: [
                { id: "a", revision: 4, unchanged: true },
                { id: "c", revision: 1, unchanged: true },
            ],
            jobs: [],
        });
        expect(summary(merged)).toEqual(["a@4:held"]);
        expect(merged!.projects[0]).toBe(held.projects[0]);
    });

    it("an idle refresh leaves the held view as it was, so nothing that reads it is drawn again", () => {
        const jobs = [{ id: "j", projectId: "a", kind: "export" as const, status: "done" as const, progress: 1 }];
        const held = { ...state(project("a", 4)), jobs };
        expect(mergeRefresh(held, { projects: [{ id: "a", revision: 4, unchanged: true }], jobs: structuredClone(jobs) })).toBe(held);
        expect(mergeRefresh(held, { projects: [{ id: "a", revision: 4, unchanged: true }], jobs: [{ ...jobs[0]!, status: "error" }] })).not.toBe(held);
    });

    it("held copies keep whether there is a step to undo, not the history itself", () => {
        const withSteps = { ...project("a", 5), history: [{ timeline: {} }, { timeline: {} }] };
        const merged = mergeRefresh(state(project("a", 4)), { projects: [withSteps], jobs: [] });
        const adopted = adoptProject(state(), { ...project("b", 1), history: [] });
        expect(merged!.projects[0]).toEqual({ ...project("a", 5), canUndo: true });
        expect(adopted!.projects[0]).toEqual({ ...project("b", 1), canUndo: false });
        expect(knownRevisions(merged)).toEqual({ a: 5 });
    });

    it("mergeRefresh drops a result when no state is held, and overlays the other fields", () => {
        expect(mergeRefresh(undefined, { projects: [project("a", 1)] })).toBeUndefined();
        const merged = mergeRefresh(state(), { projects: [], jobs: [{ id: "j", projectId: "a", kind: "export", status: "running", progress: 0.5 }] });
        expect(merged).toMatchObject({ appVersion: "1.0.0", mediaBaseUrl: "http://m", jobs: [{ id: "j" }] });
    });

    it.each([
        ["a lower revision is refused", project("b", 2, "old"), ["a@1:a", "b@3:held"]],
        ["an equal revision replaces and moves to the head", project("b", 3, "new"), ["b@3:new", "a@1:a"]],
        ["a new project goes to the head", project("c", 1), ["c@1:c", "a@1:a", "b@3:held"]],
    ])("adoptProject: %s", (_, adopted, expected) => {
        expect(summary(adoptProject(state(project("a", 1), project("b", 3, "held")), adopted))).toEqual(expected);
    });
});

describe("frame: failure texts", () => {
    afterEach(() => setInterfaceLocale("en"));

    it.each([
        ["Error invoking remote method 'native_call': Error: 版本无效", "版本无效"],
        ["Error invoking remote method 'native_call': 版本无效", "版本无效"],
        ["Error: 版本无效", "Error: 版本无效"],
        ["版本无效", "版本无效"],
        ["Error invoking remote method native_call: x", "Error invoking remote method native_call: x"],
    ])("stripInvokeError(%j)", (message, expected) => {
        expect(stripInvokeError(new Error(message))).toBe(expected);
        expect(stripInvokeError(message)).toBe(expected);
    });

    it.each([
        ["zh", "转录", "识别失败：未检测到语音", "转录未完成：这次没有识别出语音。请检查所选轨道后重试。"],
        ["en", "转录", "识别失败：未检测到语音", "No speech was recognized. Check the selected tracks and try transcribing again."],
        ["zh", "导出", "Error invoking remote method 'native_call': Error: 版本无效", "导出失败：版本无效"],
        ["zh", "导出", "导出失败：磁盘已满", "导出失败：磁盘已满"],
        ["zh", "动画渲染", "未检测到语音", "动画渲染失败：未检测到语音"],
        ["zh", "自动画重点", "请先登录 Vantrel 账户", "自动画重点失败：请先登录 Vantrel 账户"],
        // In English the prefix and the message each have their row.
        ["en", "自动画重点", "请先登录 Vantrel 账户", "Auto highlight failed: Sign in to your Vantrel account first"],
        ["en", "在访达中显示", "素材文件不存在", "Show in file manager failed: The media file doesn't exist"],
        ["en", "导出", "Error: 版本无效", "Export failed: Error: Invalid revision"],
        ["en", "导出", "导出失败:磁盘已满", "Export failed: 磁盘已满"],
    ])("failureMessage in %s: %s / %s", (locale, label, message, expected) => {
        setInterfaceLocale(locale);
        expect(failureMessage(label, new Error(message))).toBe(expected);
    });
});

describe("frame: media URLs and clock", () => {
    const page = globalThis as unknown as { window?: Record<string, unknown> };
    afterEach(() => delete page.window);

    it.each([
        ["a base, no kind", { __VANTREL_MEDIA_BASE__: "http://127.0.0.1:4000" }, undefined, "http://127.0.0.1:4000/p1/source/a1"],
        ["a base and a kind", { __VANTREL_MEDIA_BASE__: "http://127.0.0.1:4000" }, "thumbnail", "http://127.0.0.1:4000/p1/thumbnail/a1"],
        ["no base inside the shell", { __VANTREL_SHELL__: {} }, "waveform", "vantrel-media://asset/p1/waveform/a1"],
        ["no base outside the shell", {}, undefined, "caddrel-media://asset/p1/source/a1"],
    ] as const)("mediaUrl with %s", (_, globals, kind, expected) => {
        page.window = { ...globals };
        expect(mediaUrl("p1", "a1", kind)).toBe(expected);
    });

    it.each([
        [5, "00:05.0"],
        [62.5, "01:02.5"],
        [-1, "00:00.0"],
        [0, "00:00.0"],
        [59.96, "01:00.0"],
        [6000, "100:00.0"],
    ])("formatClock(%d) = %s", (seconds, expected) => {
        expect(formatClock(seconds)).toBe(expected);
    });
});
