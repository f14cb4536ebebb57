// Every backend operation the page can call, one row each: the method's
// positional parameters (their types and the argument names they are sent
// under) and the schema its answer is parsed with. The bridge is built from
// this table, and a desktop test compares its names with the backend's
// dispatcher both ways, so keep one `    name: row(` line per operation.
import { z } from "zod";
import { accountSchema, loginPollSchema, pendingLoginSchema } from "../model/account";
import { jobSchema } from "../model/job";
import { projectSchema } from "../model/project";
import type { Timeline } from "../model/timeline";
import { agentConfigOptionsSchema, agentDescriptorSchema } from "../model/agent-config";
import { assetSchema } from "../model/asset";
import { updateStatusSchema } from "../model/update-status";
import { refreshViewSchema, startupViewSchema } from "../model/views";
import { parameters, row, wholeObject, type OperationRow } from "./operation-row";

/** A part of the timeline to export, in seconds. */
export interface ExportRange {
    in: number;
    out: number;
}

/** A kept stretch of a single-source project's medium. */
export interface Segment {
    id: string;
    start: number;
    end: number;
    label?: string;
    enabled?: boolean;
    [member: string]: unknown;
}

type Json = unknown;
type JsonObject = Record<string, unknown>;

const none = parameters();
const byId = parameters<[id: string]>("id");
const byRevision = parameters<[id: string, revision: number]>("id", "revision");
const byAsset = parameters<[id: string, assetId: string]>("id", "assetId");
const answer = z.unknown();
const projectOrNull = projectSchema.nullable();
const enabledView = z.looseObject({ enabled: z.boolean() });
const storageView = z.looseObject({ directory: z.string(), defaultDirectory: z.string() });

export const operations = {
    // Projects and timelines.
    bootstrap: row(none, startupViewSchema),
    refresh: row(parameters<[known?: Record<string, number>]>("known"), refreshViewSchema),
    tool: row(parameters<[name: string, toolArguments: JsonObject]>("name", "arguments"), answer),
    agentToolCatalog: row(none, z.looseObject({ tools: z.array(z.unknown()) })),
    createProject: row(parameters<[name: string]>("name"), projectSchema),
    renameProject: row(parameters<[id: string, revision: number, name: string]>("id", "revision", "name"), projectSchema),
    deleteProject: row(byRevision, answer),
    renameAsset: row(parameters<[id: string, revision: number, assetId: string, name: string]>("id", "revision", "assetId", "name"), projectSchema),
    removeAsset: row(parameters<[id: string, revision: number, assetId: string]>("id", "revision", "assetId"), projectSchema),
    importVideo: row(none, answer),
    edit: row(parameters<[id: string, revision: number, segments: Segment[], reason: string]>("id", "revision", "segments", "reason"), projectSchema),
    setTimeline: row(parameters<[id: string, revision: number, timeline: Timeline, reason: string]>("id", "revision", "timeline", "reason"), projectSchema),
    undo: row(byRevision, projectSchema),
    projectStorage: row(none, storageView),
    chooseProjectDirectory: row(none, storageView.nullable()),
    resetProjectDirectory: row(none, storageView),
    // Media, export and jobs.
    importAssets: row(byRevision, projectOrNull),
    importAssetPaths: row(parameters<[id: string, revision: number, paths: string[]]>("id", "revision", "paths"), projectOrNull),
    prepareWaveform: row(byAsset, answer),
    prepareAssetPreview: row(byAsset, answer),
    preparePreview: row(byId, answer),
    exportVideo: row(parameters<[id: string, range?: ExportRange]>("id", "range"), jobSchema.nullable()),
    silence: row(byId, z.looseObject({ revision: z.number(), summary: z.unknown(), segments: z.array(z.unknown()) })),
    highlightCaptions: row(parameters<[id: string, revision: number, agent: string]>("id", "revision", "agent"), projectSchema),
    cancelJob: row(byId, answer),
    // Covers.
    captureCoverFrame: row(parameters<[id: string, revision: number, seconds: number]>("id", "revision", "seconds"), answer),
    coverBackground: row(parameters<[id: string, background: JsonObject]>("id", "background"), answer),
    previewCover: row(parameters<[id: string, cover: JsonObject]>("id", "cover"), z.looseObject({ mimeType: z.string(), data: z.string() })),
    saveCover: row(parameters<[id: string, revision: number, cover: JsonObject]>("id", "revision", "cover"), answer),
    saveCoverGroup: row(parameters<[id: string, revision: number, group: JsonObject]>("id", "revision", "group"), answer),
    exportCover: row(parameters<[id: string, cover: JsonObject]>("id", "cover"), answer),
    exportCoverGroup: row(parameters<[id: string, group: JsonObject, sizes: Json[]]>("id", "group", "sizes"), answer),
    coverTemplates: row(byId, answer),
    saveCoverTemplate: row(parameters<[id: string, name: string, cover: JsonObject]>("id", "name", "cover"), answer),
    importCoverImage: row(byRevision, z.looseObject({ project: projectSchema, asset: assetSchema }).nullable()),
    // The system: pasteboard, file manager, browser.
    copy: row(parameters<[text: string]>("text"), answer),
    openProjectFolder: row(byId, answer),
    openUrl: row(parameters<[url: string]>("url"), answer),
    reveal: row(parameters<[path: string]>("path"), answer),
    revealAsset: row(byAsset, answer),
    // Settings and the menu.
    saveSettings: row(parameters<[settings: JsonObject]>("settings"), answer),
    analyticsPreference: row(none, enabledView),
    setAnalyticsPreference: row(parameters<[enabled: boolean]>("enabled"), enabledView),
    setInterfaceLanguage: row(parameters<[language: string]>("language"), answer),
    // Updates.
    updateStatus: row(none, updateStatusSchema),
    checkUpdate: row(none, updateStatusSchema),
    downloadUpdate: row(none, updateStatusSchema),
    cancelUpdateDownload: row(none, updateStatusSchema),
    installUpdate: row(none, updateStatusSchema),
    // The cloud service and stock media.
    cloudAccount: row(none, accountSchema),
    cloudAuthorize: row(none, answer),
    configureCloud: row(parameters<[url: string]>("url"), z.looseObject({ url: z.string(), connected: z.boolean() })),
    cloudLogin: row(none, pendingLoginSchema),
    cloudLoginPoll: row(none, loginPollSchema),
    cloudDisconnect: row(none, z.looseObject({ url: z.string(), connected: z.boolean() })),
    cloudAgentModels: row(none, answer),
    listModels: row(none, z.array(z.unknown())),
    stockProviders: row(none, z.array(z.unknown())),
    configureStockProvider: row(wholeObject<JsonObject>(), answer),
    // Agents.
    agents: row(none, z.array(agentDescriptorSchema)),
    agentConfigOptions: row(parameters<[id: string, agentId: string]>("id", "agentId"), agentConfigOptionsSchema),
    setAgentConfigOption: row(
        parameters<[id: string, agentId: string, configId: string, value: string]>("id", "agentId", "configId", "value"),
        agentConfigOptionsSchema,
    ),
    proposeWithAgent: row(
        parameters<[id: string, prompt: string, agent: string, history: Json[], requestId: string, graphicContext?: JsonObject, skillId?: string]>(
            "id",
            "prompt",
            "agent",
            "history",
            "requestId",
            "graphicContext",
            "skillId",
        ),
        answer,
    ),
    propose: row(parameters<[id: string, prompt: string]>("id", "prompt"), answer),
    cancelAgent: row(byId, answer),
    agentStatus: row(byId, answer),
    agentSnapshot: row(parameters<[id: string, afterCursor?: number]>("id", "afterCursor"), answer),
    respondPermission: row(parameters<[token: string, optionId: string | null]>("token", "optionId"), answer),
};

export type OperationName = keyof typeof operations;
type RowOf<K extends OperationName> = (typeof operations)[K];
/** The positional parameters of operation `K`'s bridge method. */
export type OperationParameters<K extends OperationName> = RowOf<K> extends OperationRow<infer P, unknown> ? P : never;
/** What operation `K` answers, once parsed. */
export type OperationResult<K extends OperationName> = RowOf<K> extends OperationRow<readonly unknown[], infer R> ? R : never;

export const operationNames = Object.keys(operations) as OperationName[];
