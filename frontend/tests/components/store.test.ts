/** @vitest-environment jsdom */
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setInterfaceLocale } from "../../src/language/language";
import type { Job } from "../../src/model/job";
import type { Project } from "../../src/model/project";
import {
    adopt,
    appStore,
    currentProject,
    receiveRefresh,
    receiveStartup,
    removeProject,
    resetAppStore,
    seekTo,
    selectProject,
} from "../../src/store/app-store";
import { exportDismissDelay, noticeDuration, startTimedRules } from "../../src/store/timed-rules";
import { connectBackend, refreshInterval } from "../../src/store/backend-sync";
import type { Bridge } from "../../src/bridge/bridge";
import type { RefreshView } from "../../src/model/views";

const project = (id: string, revision: number, name = id): Project => ({ id, name, revision });
const job = (fields: Partial<Job>): Job => ({ id: "j1", projectId: "a", kind: "export", status: "running", progress: 0, ...fields });
const start = (projects: Project[], jobs: Job[] = []) => receiveStartup({ appVersion: "1", mediaBaseUrl: "", projects, jobs });

describe("store", () => {
    beforeEach(() => {
        setInterfaceLocale("en");
        resetAppStore();
    });

    it("drops refreshes until the start-up view arrived, then keeps the newer copy of each project", () => {
        receiveRefresh({ projects: [project("a", 1)], jobs: [] });
        expect(appStore.get().backend).toBeUndefined();
        start([project("a", 6, "held")]);
        receiveRefresh({ projects: [project("a", 5, "old"), project("b", 1)], jobs: [] });
        expect(appStore.get().backend?.projects.map((p) => `${p.id}@${p.revision}:${p.name}`)).toEqual(["a@6:held", "b@1:b"]);
    });

    it("selects the first project, and resets the playhead when the current project changes but not when it is adopted again", () => {
        start([project("a", 1), project("b", 1)]);
        expect(appStore.get().selectedProjectId).toBe("a");
        seekTo(4);
        // A timeline long enough to hold the playhead, which a new revision keeps within the timeline.
        const clip = { id: "c", assetId: "v", trackId: "v1", at: 0, in: 0, out: 9 };
        adopt({ ...project("a", 2), assets: [], timeline: { tracks: [{ id: "v1", kind: "video" }], clips: [clip] } });
        expect(appStore.get().playhead.time).toBe(4);
        selectProject("b");
        expect(currentProject()?.id).toBe("b");
        expect(appStore.get().playhead.time).toBe(0);
    });

    it("drops a deleted project; when it was the current one the first left becomes current with a fresh workspace", () => {
        start([project("a", 1), project("b", 1), project("c", 1)]);
        selectProject("b");
        seekTo(4);
        removeProject("c");
        expect([currentProject()?.id, appStore.get().playhead.time]).toEqual(["b", 4]);
        removeProject("b");
        expect(appStore.get().backend?.projects.map((p) => p.id)).toEqual(["a"]);
        expect([currentProject()?.id, appStore.get().selectedProjectId, appStore.get().playhead.time]).toEqual(["a", "a", 0]);
    });
});

describe("the refresh poll and project-changed", () => {
    type Answer = { resolve: (view: RefreshView) => void; reject: (reason: unknown) => void };
    let answers: Answer[] = [];
    let announce: (payload: { projectId?: string } | null) => void = () => undefined;
    let disconnect = () => undefined as void;
    let bridge: Bridge;

    beforeEach(() => {
        vi.useFakeTimers();
        resetAppStore();
        answers = [];
        bridge = {
            bootstrap: () => new Promise(() => undefined),
            refresh: () => new Promise<RefreshView>((resolve, reject) => answers.push({ resolve, reject })),
            onProjectChanged: (handler: typeof announce) => ((announce = handler), () => undefined),
            onShowAbout: () => () => undefined,
            onFileDrag: () => () => undefined,
        } as unknown as Bridge;
        start([project("a", 1)]);
        disconnect = connectBackend(bridge, () => undefined);
    });
    afterEach(() => {
        disconnect();
        vi.useRealTimers();
    });

    const view = (...projects: Project[]): RefreshView => ({ projects, jobs: [] });
    const shown = () => appStore.get().backend?.projects.map((held) => `${held.id}@${held.revision}`);

    it.each<[string, (answers: Answer[]) => void, string[]]>([
        [
            "answered in order",
            ([first, second]) => (
                first.resolve(view(project("a", 1), project("b", 1))),
                second.resolve(view(project("a", 2), project("b", 1), project("c", 1)))
            ),
            ["a@2", "b@1", "c@1"],
        ],
        [
            "the older answered last",
            ([first, second]) => (second.resolve(view(project("c", 1), project("b", 1), project("a", 2))), first.resolve(view(project("a", 1)))),
            ["c@1", "b@1", "a@2"],
        ],
        ["the newer refused", ([first, second]) => (first.resolve(view(project("a", 1), project("b", 1))), second.reject(new Error("无效"))), ["a@1", "b@1"]],
    ])("keeps the newest answer of overlapping refreshes (%s)", async (_, settle, expected) => {
        await vi.advanceTimersByTimeAsync(refreshInterval);
        announce({ projectId: "a" });
        expect(answers).toHaveLength(2);
        settle(answers);
        await vi.advanceTimersByTimeAsync(0);
        expect(shown()).toEqual(expected);
    });

    it("keeps a project the page took after a refresh was asked, and does not bring back one it deleted since; later answers decide", async () => {
        start([project("a", 1), project("gone", 1)]);
        await vi.advanceTimersByTimeAsync(refreshInterval);
        adopt(project("new", 1));
        removeProject("gone");
        answers[0].resolve(view(project("a", 2), project("gone", 1)));
        await vi.advanceTimersByTimeAsync(0);
        expect(shown()).toEqual(["new@1", "a@2"]);
        await vi.advanceTimersByTimeAsync(refreshInterval);
        // Deleted elsewhere meanwhile, and the delete went through.
        answers[1].resolve(view(project("a", 2)));
        await vi.advanceTimersByTimeAsync(0);
        expect(shown()).toEqual(["a@2"]);
    });

    it("asks nothing before the start-up view arrives, neither by the clock nor on project-changed, and polls once it has", async () => {
        disconnect();
        resetAppStore();
        answers = [];
        disconnect = connectBackend(bridge, () => undefined);
        await vi.advanceTimersByTimeAsync(refreshInterval * 5);
        announce({ projectId: "a" });
        expect(answers).toHaveLength(0);
        start([project("a", 1)]);
        await vi.advanceTimersByTimeAsync(refreshInterval);
        expect(answers).toHaveLength(1);
    });

    it("goes on asking after refreshes that fail or never answer, and takes the next answer", async () => {
        await vi.advanceTimersByTimeAsync(refreshInterval * 3);
        answers[0].reject(new Error("项目列表暂时无法读取"));
        // The second never answers.
        answers[2].resolve(view(project("b", 1), project("a", 1)));
        await vi.advanceTimersByTimeAsync(0);
        expect(shown()).toEqual(["b@1", "a@1"]);
        await vi.advanceTimersByTimeAsync(refreshInterval);
        answers[3].resolve(view(project("c", 1), project("b", 1), project("a", 1)));
        await vi.advanceTimersByTimeAsync(0);
        expect(shown()).toEqual(["c@1", "b@1", "a@1"]);
    });
});

describe("timed rules", () => {
    let stop: () => void;
    beforeEach(() => {
        vi.useFakeTimers();
        setInterfaceLocale("en");
        resetAppStore();
        stop = startTimedRules();
    });
    afterEach(() => {
        stop();
        vi.useRealTimers();
    });

    it("reports a failed job of the current project once, and clears the toast after 6 s", () => {
        start([project("a", 1)], [job({ kind: "transcribe", status: "error", error: "磁盘已满" })]);
        expect(appStore.get().notice).toBe("Transcription failed: 磁盘已满");
        vi.advanceTimersByTime(noticeDuration);
        expect(appStore.get().notice).toBe("");
        receiveRefresh({ projects: [project("a", 1)], jobs: [job({ kind: "transcribe", status: "error", error: "磁盘已满" })] });
        expect(appStore.get().notice).toBe("");
    });

    it("dismisses a finished export after 8 s", () => {
        start([project("a", 1)], [job({ status: "done", progress: 1 })]);
        vi.advanceTimersByTime(exportDismissDelay - 1);
        expect(appStore.get().dismissedJobs.has("j1")).toBe(false);
        vi.advanceTimersByTime(1);
        expect(appStore.get().dismissedJobs.has("j1")).toBe(true);
    });
});
