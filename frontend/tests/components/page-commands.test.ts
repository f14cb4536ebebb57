/** @vitest-environment jsdom */
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Bridge } from "../../src/bridge/bridge";
import { commandForKey, commandNamed, pageCommands } from "../../src/commands/command-registry";
import { createFrameCommands, type FrameCommands } from "../../src/commands/frame-commands";
import { defineCommand, type FailureRoute } from "../../src/commands/page-command";
import { commandContext, runCommand } from "../../src/commands/run-command";
import { undoLast } from "../../src/commands/timeline-commands";
import { failurePrefix } from "../../src/failures/failure-text";
import { panelCommands } from "../../src/features/agent-panel/panel-commands";
import { setInterfaceLocale } from "../../src/language/language";
import { messageTable } from "../../src/language/message-table";
import type { Asset } from "../../src/model/asset";
import type { Project } from "../../src/model/project";
import { emptyTimeline, type Timeline } from "../../src/model/timeline";
import { appStore, currentProject, receiveStartup, resetAppStore, setBusyLabel, setProposal } from "../../src/store/app-store";

const project = (id: string, revision: number, name = id): Project => ({ id, name, revision });
const start = (projects: Project[]) => receiveStartup({ appVersion: "1", mediaBaseUrl: "", projects, jobs: [] });
const context = commandContext({} as Bridge);
const shellFailure = new Error("Error invoking remote method 'native_call': Error: 版本无效");

describe("the path every command runs through", () => {
    beforeEach(() => {
        setInterfaceLocale("en");
        resetAppStore();
        start([project("a", 3)]);
    });

    const answering = (answer: () => Promise<Project | void>) => defineCommand({ name: "test", label: { texts: ["撤销"] }, busy: true, perform: answer });

    it("adopts the answered project by its revision and clears the busy label", async () => {
        expect(
            await runCommand(
                context,
                answering(async () => project("a", 4, "new")),
            ),
        ).toBe(true);
        expect(
            await runCommand(
                context,
                answering(async () => project("a", 2, "older")),
            ),
        ).toBe(true);
        expect(currentProject()).toMatchObject({ revision: 4, name: "new" });
        expect(appStore.get().busyLabel).toBe("");
    });

    it("shows the busy label in the interface language while it runs, and refuses a second command meanwhile", async () => {
        const work = vi.fn(async () => undefined);
        let release = () => undefined as void;
        const first = runCommand(
            context,
            answering(() => new Promise<void>((resolve) => (release = resolve))),
        );
        expect(appStore.get().busyLabel).toBe("Undo");
        expect(await runCommand(context, answering(work))).toBe(false);
        release();
        expect(await first).toBe(true);
        expect(work).not.toHaveBeenCalled();
    });

    it("refuses any busy command while the assistant runs, without a notice, and one that is not enabled without running it", async () => {
        const work = vi.fn(async () => undefined);
        setBusyLabel("agent");
        expect(await runCommand(context, answering(work))).toBe(false);
        expect(appStore.get().notice).toBe("");
        setBusyLabel("");
        expect(await runCommand(context, defineCommand({ name: "test", enabled: () => false, perform: work }))).toBe(false);
        expect(work).not.toHaveBeenCalled();
    });

    it.each<[string, { busy?: boolean; label?: boolean; failure?: FailureRoute }, string]>([
        ["a busy command: the message without the shell's prefix", { busy: true, label: true }, "版本无效"],
        ["a labelled one beside the busy commands: worded under its label", { label: true }, "Show in file manager failed: Invalid revision"],
        ["an unlabelled one: the message", {}, "版本无效"],
        ["one that keeps quiet: nothing", { label: true, failure: "quiet" }, ""],
    ])("reports a failure of %s", async (_, { busy, label, failure }, notice) => {
        const failing = defineCommand({
            name: "test",
            busy,
            failure,
            label: label ? { texts: ["在访达中显示"] } : undefined,
            perform: () => Promise.reject(shellFailure),
        });
        expect(await runCommand(context, failing)).toBe(false);
        expect(appStore.get().notice).toBe(notice);
        expect(appStore.get().busyLabel).toBe("");
    });

    it("hands a failure to a caller that shows it itself, and leaves the toast alone", async () => {
        const failing = defineCommand({ name: "test", failure: "caller", perform: () => Promise.reject(shellFailure) });
        await expect(runCommand(context, failing)).rejects.toBe(shellFailure);
        expect(appStore.get().notice).toBe("");
    });
});

describe("the registry", () => {
    const rows = new Set(messageTable.map(([key]) => key));

    it("names every command once, the agent panel's too", () => {
        const names = [...pageCommands, ...panelCommands].map((command) => command.name);
        expect(names.filter((name, index) => names.indexOf(name) !== index)).toEqual([]);
        for (const { name } of pageCommands) expect(commandNamed(name)?.name).toBe(name);
    });

    it("has a row for every text a command runs under: the busy label, else the prefix its failure is worded with", () => {
        const missing = pageCommands.flatMap((command) => {
            const texts = command.label && "texts" in command.label ? command.label.texts : [];
            return texts.map((text) => (command.busy ? text : failurePrefix(text))).filter((row) => !rows.has(row));
        });
        expect(missing).toEqual([]);
    });

    const key = (key: string, held: Partial<Record<"metaKey" | "ctrlKey" | "shiftKey" | "altKey", boolean>> = {}) => ({
        key,
        metaKey: false,
        ctrlKey: false,
        shiftKey: false,
        altKey: false,
        ...held,
    });

    it.each<[string, ReturnType<typeof key>, string | undefined]>([
        ["⌘Z undoes", key("z", { metaKey: true }), "undoLast"],
        ["Ctrl+Z undoes", key("Z", { ctrlKey: true }), "undoLast"],
        ["⇧⌘Z is not undo", key("z", { metaKey: true, shiftKey: true }), undefined],
        ["Z alone is no command", key("z"), undefined],
    ])("finds the command of a key: %s", (_, event, name) => {
        expect(commandForKey(event)?.name).toBe(name);
    });

    it("keeps the keys the timeline's key handling runs", () => {
        expect(commandForKey(key("z", { metaKey: true }))).toBe(undoLast);
    });
});

describe("an answer is adopted once per run", () => {
    const assets: Asset[] = [
        { id: "vid", kind: "video", name: "Video", duration: 8, hasAudio: true },
        { id: "snd", kind: "audio", name: "Sound", duration: 3 },
        { id: "pic", kind: "image", name: "Picture" },
    ];
    const placed = { gain: 1, x: 0, y: 0, scale: 1 };
    const timeline: Timeline = {
        ...emptyTimeline(),
        clips: [
            { id: "c1", assetId: "vid", trackId: "v1", at: 0, in: 0, out: 8, enabled: true, ...placed },
            { id: "c2", assetId: "snd", trackId: "a1", at: 0, in: 0, out: 3, enabled: true, ...placed },
        ],
    };
    const held: Project = { id: "p1", name: "Trip", revision: 3, assets, timeline };

    /** A bridge whose every edit answers the open project one revision on, as a new copy each time. */
    function answeringBridge(): Bridge {
        const next = () => ({ ...(currentProject() ?? held), revision: (currentProject()?.revision ?? 0) + 1 });
        const edit = async () => next();
        const tool = async (name: string) => {
            if (name === "get_transcript") return { utterances: [{ start: 0, end: 1, text: "hi" }] };
            if (name === "save_graphic") return { project: next(), clipId: "c1" };
            return next();
        };
        const refresh = async () => ({ projects: appStore.get().backend?.projects ?? [], jobs: [] });
        const created = async (name: string) => ({ id: "new", name, revision: 1, assets, timeline });
        return {
            setTimeline: edit,
            undo: edit,
            edit,
            importAssets: edit,
            importAssetPaths: edit,
            removeAsset: edit,
            renameAsset: edit,
            renameProject: edit,
            highlightCaptions: edit,
            createProject: created,
            tool,
            refresh,
        } as unknown as Bridge;
    }

    /** How many times a copy of a project was taken into the store while `work` ran. */
    async function adoptionsDuring(work: () => Promise<unknown>): Promise<number> {
        let copies = appStore.get().backend?.projects;
        let adopted = 0;
        const stop = appStore.subscribe(() => {
            const projects = appStore.get().backend?.projects;
            if (projects !== copies) adopted += 1;
            copies = projects;
        });
        try {
            expect([await work(), appStore.get().notice]).toEqual([true, ""]);
        } finally {
            stop();
        }
        return adopted;
    }

    beforeEach(() => {
        setInterfaceLocale("en");
        resetAppStore();
    });

    it.each<[string, (commands: FrameCommands) => Promise<boolean>, number]>([
        ["a timeline commit", (commands) => commands.commitTimeline(timeline, "调整时间轴"), 1],
        ["an undo", (commands) => commands.undoLast(), 1],
        ["a saved graphic", (commands) => commands.saveGraphic({ templateId: "t", at: 1 }), 1],
        ["an asset placed from the bin", (commands) => commands.addAssetToTimeline("pic", 2), 1],
        ["the unused assets appended", (commands) => commands.addUnusedAssets(), 1],
        ["an import into the open project", (commands) => commands.importMedia(), 1],
        ["dropped files", (commands) => commands.importDroppedPaths(["/media/a.mp4"]), 1],
        ["an asset removed", (commands) => commands.removeProjectAsset("pic"), 1],
        ["a proposal applied", (commands) => (setProposal({ projectId: "p1", revision: 3, segments: [] }), commands.applyProposal()), 1],
        ["an asset renamed", (commands) => commands.media.renameAsset("p1", 3, "pic", "Still"), 1],
        ["a project renamed", (commands) => commands.projects.rename(held, "Holiday"), 1],
        ["highlighted captions", (commands) => commands.transcript.highlight(), 1],
        ["edited captions", (commands) => commands.transcript.changeCaptions([], "编辑文稿"), 1],
        ["a transcription of two assets: each one's captions", (commands) => commands.transcript.transcribe(["v1", "a1"], () => undefined), 2],
    ])("%s", async (_, run, adoptions) => {
        start([held]);
        const commands = createFrameCommands(answeringBridge());
        expect(await adoptionsDuring(() => run(commands))).toBe(adoptions);
        expect(appStore.get().notice).toBe("");
    });

    it("an import without a project: the new untitled project, then the import's answer", async () => {
        start([]);
        const commands = createFrameCommands(answeringBridge());
        expect(await adoptionsDuring(() => commands.importMedia())).toBe(2);
        expect(currentProject()).toMatchObject({ id: "new", name: "Untitled project", revision: 2 });
    });
});
