/** @vitest-environment jsdom */
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CommandsContext } from "../../src/commands/commands-context";
import type { FrameCommands } from "../../src/commands/frame-commands";
import { ExportControl } from "../../src/features/top-bar/export-control";
import { setInterfaceLocale } from "../../src/language/language";
import type { Job } from "../../src/model/job";
import type { Project } from "../../src/model/project";

const project = (revision: number, renderRevision = revision): Project => ({ id: "p1", name: "Trip", revision, renderRevision });
const exportJob = (fields: Partial<Job>): Job => ({ id: "j1", projectId: "p1", kind: "export", status: "running", progress: 0, projectRevision: 6, ...fields });

function commandsSpy() {
    return { startExport: vi.fn(), cancelJob: vi.fn(), reveal: vi.fn(), dismissJob: vi.fn() };
}

function show(job: Job | undefined, shownProject: Project | undefined, disabled = false) {
    const commands = commandsSpy();
    render(
        <CommandsContext.Provider value={commands as unknown as FrameCommands}>
            <ExportControl job={job} project={shownProject} disabled={disabled} />
        </CommandsContext.Provider>,
    );
    return commands;
}

describe("export control", () => {
    beforeEach(() => setInterfaceLocale("en"));
    afterEach(cleanup);

    it("without an export offers the export button, disabled when told", () => {
        const commands = show(undefined, project(6));
        fireEvent.click(screen.getByRole("button", { name: "Export video" }));
        expect(commands.startExport).toHaveBeenCalledOnce();
        cleanup();
        show(undefined, project(6), true);
        expect((screen.getByRole("button", { name: "Export video" }) as HTMLButtonElement).disabled).toBe(true);
    });

    it("shows a running export's rounded percentage and cancels it under its label", () => {
        const commands = show(exportJob({ progress: 0.426 }), project(6));
        expect(screen.getByRole("button", { name: /Exporting v6 · 43%/ }).dataset.hint).toBe("Exporting project v6");
        fireEvent.click(screen.getByRole("button", { name: "Cancel export" }));
        expect(commands.cancelJob).toHaveBeenCalledWith("取消导出", "j1");
    });

    it("offers the old file and the current version when the export is of an older render revision", () => {
        const commands = show(exportJob({ status: "done", progress: 1, renderRevision: 6, output: "/exports/v6.mp4" }), project(8));
        fireEvent.click(screen.getByRole("button", { name: "v6 File" }));
        expect(commands.reveal).toHaveBeenCalledWith("打开旧版文件位置", "/exports/v6.mp4");
        const current = screen.getByRole("button", { name: "Export current version" });
        expect(current.dataset.hint).toBe("Current project: v8; previous export: v6");
        fireEvent.click(current);
        expect(commands.startExport).toHaveBeenCalledOnce();
    });

    it("shows a current finished export with its file and a close mark that dismisses it", () => {
        const commands = show(exportJob({ status: "done", progress: 1, output: "/exports/v6.mp4" }), project(7, 6));
        expect(screen.getByRole("button", { name: /v6 Exported · view file/ }).dataset.hint).toBe("/exports/v6.mp4");
        fireEvent.click(screen.getByRole("button", { name: "Close" }));
        expect(commands.dismissJob).toHaveBeenCalledWith("j1");
    });
});
