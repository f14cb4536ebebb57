import { describe, expect, it } from "vitest";
import { downloadProgressText, type UpdateStatus } from "../../src/model/update-status";
import { automaticDownloadVersion, initialUpdateState, readyNoticeVersion, type UpdateState } from "../../src/store/update-state";

const state = (status: Partial<UpdateStatus>, fields: Partial<UpdateState> = {}): UpdateState => ({
    ...initialUpdateState(),
    status: { phase: "idle", downloaded: 0, ...status },
    ...fields,
});

describe("automaticDownloadVersion", () => {
    it.each<[string, UpdateState, string | undefined]>([
        ["a new version found", state({ phase: "available", version: "1.2.3" }), "1.2.3"],
        ["a version downloaded before", state({ phase: "available", version: "1.2.3" }, { downloaded: new Set(["1.2.3"]) }), undefined],
        ["another version than the one downloaded", state({ phase: "available", version: "1.2.4" }, { downloaded: new Set(["1.2.3"]) }), "1.2.4"],
        ["an error in the status", state({ phase: "available", version: "1.2.3", error: "failed" }), undefined],
        ["a local error", state({ phase: "available", version: "1.2.3" }, { localError: "Update operation is already running" }), undefined],
        ["an operation running", state({ phase: "available", version: "1.2.3" }, { running: true }), undefined],
        ["no version named", state({ phase: "available" }), undefined],
        ["another phase", state({ phase: "ready", version: "1.2.3" }), undefined],
    ])("%s", (_, held, version) => {
        expect(automaticDownloadVersion(held)).toBe(version);
    });
});

describe("readyNoticeVersion", () => {
    it.each<[string, UpdateState, string | undefined]>([
        ["ready with a version", state({ phase: "ready", version: "1.2.3" }), "1.2.3"],
        ["the dismissed version", state({ phase: "ready", version: "1.2.3" }, { dismissedVersion: "1.2.3" }), undefined],
        ["a newer version than the dismissed one", state({ phase: "ready", version: "1.2.4" }, { dismissedVersion: "1.2.3" }), "1.2.4"],
        ["while the dialog is open", state({ phase: "ready", version: "1.2.3" }, { dialogOpen: true }), undefined],
        ["not ready", state({ phase: "downloading", version: "1.2.3" }), undefined],
    ])("%s", (_, held, version) => {
        expect(readyNoticeVersion(held)).toBe(version);
    });
});

describe("downloadProgressText", () => {
    const megabyte = 1024 * 1024;
    it.each<[string, number | undefined, number | null | undefined, string]>([
        ["nothing yet of an unknown size", undefined, undefined, "0.0 MB"],
        ["a size of 0", 1.25 * megabyte, 0, "1.3 MB"],
        ["rounds the percentage down", 0.999 * megabyte, megabyte, "99% · 1.0 MB / 1.0 MB"],
        ["at most 100 %", 2 * megabyte, megabyte, "100% · 2.0 MB / 1.0 MB"],
    ])("%s", (_, downloaded, total, text) => {
        expect(downloadProgressText({ phase: "downloading", downloaded, total })).toBe(text);
    });
});
