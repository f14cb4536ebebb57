// The transcript panel's calls: the transcription run over the chosen tracks,
// the agent's highlights, and caption edits. None is a busy command: they
// run beside other work and the panel disables its own controls; a failure
// is worded under the command's label.
import type { Bridge } from "../bridge/bridge";
import { dispatchPageEvent } from "../bridge/events";
import { jobSchema } from "../model/job";
import { projectMedia, projectSchema, renderRevisionOf } from "../model/project";
import type { Caption } from "../model/timeline";
import { hasSpeech, transcriptSchema } from "../model/transcript";
import { assetsToTranscribe } from "../model/transcript-tracks";
import { agentStorageKey } from "../store/agent-setup-state";
import { askRefresh, currentProject, heldRevisions, receiveRefresh } from "../store/app-store";
import { readStored, writeStored } from "../store/local-storage";
import { defineCommand, type CommandContext } from "./page-command";
import { hasOpenProject, openProject } from "./open-project";

export const captionsRevisionKey = (projectId: string) => `vantrel.captionsRev.${projectId}`;

/** How often and how many times a transcription job is looked at. */
export const pollMilliseconds = 1000;
export const pollLimit = 1800;

const highlightAgents = new Set(["codex", "claude", "kimi"]);

const wait = (milliseconds: number) => new Promise((resolve) => setTimeout(resolve, milliseconds));

/** The labels a caption edit is saved and reported under. */
export type CaptionEditReason = "编辑文稿" | "删除文稿条目";

async function hasTranscript(bridge: Bridge, projectId: string, assetId: string): Promise<boolean> {
    try {
        const parsed = transcriptSchema.safeParse(await bridge.tool("get_transcript", { projectId, assetId }));
        return parsed.success && hasSpeech(parsed.data);
    } catch {
        return false;
    }
}

/** Polls until job `jobId` is done; its error or cancellation ends the run. */
async function finishJob(bridge: Bridge, jobId: string): Promise<void> {
    for (let attempt = 0; attempt < pollLimit; attempt += 1) {
        await wait(pollMilliseconds);
        const asked = askRefresh();
        const view = await bridge.refresh(heldRevisions());
        receiveRefresh(view, asked);
        const job = view.jobs.find((candidate) => candidate.id === jobId);
        if (job?.status === "done") return;
        if (job?.status === "error" || job?.status === "cancelled") throw new Error(job.error || "转录失败");
    }
    throw new Error("转录失败");
}

/** One asset transcribed when it has no speech yet, then captioned on the copy the page holds by then. */
export const captionAsset = defineCommand({
    name: "transcript.captionAsset",
    failure: "caller",
    perform: async ({ bridge }: CommandContext, projectId: string, assetId: string, trackIds: readonly string[], onJob: (jobId: string) => void) => {
        if (!(await hasTranscript(bridge, projectId, assetId))) {
            const job = jobSchema.parse(await bridge.tool("transcribe_asset", { projectId, assetId }));
            onJob(job.id);
            await finishJob(bridge, job.id);
            onJob("");
        }
        const held = currentProject();
        if (held?.id !== projectId) throw new Error("转录失败");
        return projectSchema.parse(await bridge.tool("generate_captions", { projectId, assetId, expectedRevision: held.revision, trackIds: [...trackIds] }));
    },
    after: (project) => writeStored(captionsRevisionKey(project.id), String(renderRevisionOf(project))),
});

/** Transcribes and captions every asset with sound on `trackIds`; stops at the first failure, keeping what finished. */
export const transcribe = defineCommand({
    name: "transcript.transcribe",
    label: { texts: ["转录"] },
    enabled: hasOpenProject,
    perform: async (context: CommandContext, trackIds: readonly string[], onJob: (jobId: string) => void) => {
        const open = openProject();
        const { timeline, assets } = projectMedia(open);
        try {
            for (const asset of assetsToTranscribe(timeline, assets, trackIds)) await context.run(captionAsset, open.id, asset.id, trackIds, onJob);
        } finally {
            onJob("");
        }
    },
});

export const stopTranscription = defineCommand({
    name: "transcript.stopJob",
    label: { texts: ["停止转录"] },
    perform: async ({ bridge }: CommandContext, jobId: string) => {
        await bridge.cancelJob(jobId);
    },
});

/** Lets the chosen agent mark the captions' key words; the credits may have changed after. */
export const highlightCaptions = defineCommand({
    name: "transcript.highlight",
    label: { texts: ["自动画重点"] },
    enabled: hasOpenProject,
    perform: async ({ bridge }: CommandContext) => {
        const open = openProject();
        const stored = readStored(agentStorageKey) ?? "";
        try {
            return await bridge.highlightCaptions(open.id, open.revision, highlightAgents.has(stored) ? stored : "viz");
        } finally {
            dispatchPageEvent("vantrel-credits-changed");
        }
    },
});

/** Replaces the captions of the current project under `reason`. */
export const changeCaptions = defineCommand({
    name: "transcript.changeCaptions",
    label: { texts: ["编辑文稿", "删除文稿条目"], pick: (_captions: Caption[], reason: CaptionEditReason) => reason },
    enabled: hasOpenProject,
    perform: ({ bridge }: CommandContext, captions: Caption[], reason: CaptionEditReason) => {
        const open = openProject();
        return bridge.setTimeline(open.id, open.revision, { ...projectMedia(open).timeline, captions }, reason);
    },
});
