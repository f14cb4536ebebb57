// The transcript panel's calls: the transcription run over the chosen tracks,
// the agent's highlights, and caption edits. None is a labelled operation:
// they run beside other work and the panel disables its own controls.
import type { Bridge } from "../bridge/bridge";
import { dispatchPageEvent } from "../bridge/events";
import { jobSchema } from "../model/job";
import { projectMedia, projectSchema, renderRevisionOf, type Project } from "../model/project";
import type { Caption } from "../model/timeline";
import { hasSpeech, transcriptSchema } from "../model/transcript";
import { assetsToTranscribe } from "../model/transcript-tracks";
import { agentStorageKey } from "../store/agent-setup-state";
import { adopt, askRefresh, currentProject, heldRevisions, receiveRefresh, setNotice } from "../store/app-store";
import { readStored, writeStored } from "../store/local-storage";
import { failureMessage } from "./failures";

export const captionsRevisionKey = (projectId: string) => `vantrel.captionsRev.${projectId}`;

/** How often and how many times a transcription job is looked at. */
export const pollMilliseconds = 1000;
export const pollLimit = 1800;

const highlightAgents = new Set(["codex", "claude", "kimi"]);

const wait = (milliseconds: number) => new Promise((resolve) => setTimeout(resolve, milliseconds));

export type TranscriptCommands = ReturnType<typeof createTranscriptCommands>;

/** The labels a caption edit is saved and reported under. */
export type CaptionEditReason = "编辑文稿" | "删除文稿条目";

export function createTranscriptCommands(bridge: Bridge) {
    /** The current copy of project `id`: the one the store holds now. */
    const heldProject = (id: string): Project | undefined => {
        const open = currentProject();
        return open?.id === id ? open : undefined;
    };

    async function hasTranscript(projectId: string, assetId: string): Promise<boolean> {
        try {
            const parsed = transcriptSchema.safeParse(await bridge.tool("get_transcript", { projectId, assetId }));
            return parsed.success && hasSpeech(parsed.data);
        } catch {
            return false;
        }
    }

    /** Polls until job `jobId` is done; its error or cancellation ends the run. */
    async function finishJob(jobId: string): Promise<void> {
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

    async function captionAsset(projectId: string, assetId: string, trackIds: readonly string[], onJob: (jobId: string) => void): Promise<void> {
        if (!(await hasTranscript(projectId, assetId))) {
            const job = jobSchema.parse(await bridge.tool("transcribe_asset", { projectId, assetId }));
            onJob(job.id);
            await finishJob(job.id);
            onJob("");
        }
        const held = heldProject(projectId);
        if (!held) throw new Error("转录失败");
        const answer = await bridge.tool("generate_captions", { projectId, assetId, expectedRevision: held.revision, trackIds: [...trackIds] });
        const project = projectSchema.parse(answer);
        adopt(project);
        writeStored(captionsRevisionKey(project.id), String(renderRevisionOf(project)));
    }

    return {
        /** Transcribes and captions every asset with sound on `trackIds`; stops at the first failure, keeping what finished. */
        transcribe: async (trackIds: readonly string[], onJob: (jobId: string) => void): Promise<void> => {
            const open = currentProject();
            if (!open) return;
            const { timeline, assets } = projectMedia(open);
            try {
                for (const asset of assetsToTranscribe(timeline, assets, trackIds)) await captionAsset(open.id, asset.id, trackIds, onJob);
            } catch (error) {
                setNotice(failureMessage("转录", error));
            } finally {
                onJob("");
            }
        },
        stopJob: (jobId: string) => {
            bridge.cancelJob(jobId).catch((error: unknown) => setNotice(failureMessage("停止转录", error)));
        },
        /** Lets the chosen agent mark the captions' key words; the credits may have changed after. */
        highlight: async (): Promise<void> => {
            const open = currentProject();
            if (!open) return;
            const stored = readStored(agentStorageKey) ?? "";
            try {
                adopt(await bridge.highlightCaptions(open.id, open.revision, highlightAgents.has(stored) ? stored : "viz"));
            } catch (error) {
                setNotice(failureMessage("自动画重点", error));
            } finally {
                dispatchPageEvent("vantrel-credits-changed");
            }
        },
        /** Replaces the captions of the current project under `reason`. */
        changeCaptions: async (captions: Caption[], reason: CaptionEditReason): Promise<void> => {
            const open = currentProject();
            if (!open) return;
            try {
                adopt(await bridge.setTimeline(open.id, open.revision, { ...projectMedia(open).timeline, captions }, reason));
            } catch (error) {
                setNotice(failureMessage(reason, error));
            }
        },
    };
}
