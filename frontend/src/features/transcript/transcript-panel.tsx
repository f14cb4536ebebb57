import { useState } from "react";
import { useCommands } from "../../commands/commands-context";
import { captionsRevisionKey } from "../../commands/transcript-commands";
import { translate, translateMessage } from "../../language/language";
import { projectMedia, renderRevisionOf, type Project } from "../../model/project";
import { candidateTracks } from "../../model/transcript-tracks";
import { readStored } from "../../store/local-storage";
import { useAppStore, useBusyLabel, useCurrentProject } from "../../store/selectors";
import { CaptionList } from "./caption-list";
import { TrackMenu } from "./track-menu";
import { useTrackChoice } from "./track-choice";
import "./transcript.css";

/** The bin's transcript tab: transcribing the chosen tracks, the highlights and the editable captions. */
export function TranscriptPanel() {
    const project = useCurrentProject();
    if (!project) return <p className="transcript-note">{translate("创建项目后，这里会显示时间轴文稿。")}</p>;
    return <ProjectTranscript key={project.id} project={project} />;
}

function ProjectTranscript({ project }: { project: Project }) {
    const commands = useCommands();
    const busy = useBusyLabel() !== "";
    const jobs = useAppStore((state) => state.backend?.jobs);
    const [running, setRunning] = useState(false);
    const [jobId, setJobId] = useState("");
    const [highlighting, setHighlighting] = useState(false);
    const { timeline, assets } = projectMedia(project);
    const candidates = candidateTracks(timeline, assets);
    const [chosen, choose] = useTrackChoice(project.id, candidates);
    const projectJobRuns = (jobs ?? []).some((job) => job.projectId === project.id && job.kind === "transcribe" && job.status === "running");
    const transcribing = running || projectJobRuns;
    // Until a refresh lists it, the job is as transcribe_asset answered it: running.
    const runJob = jobId ? jobs?.find((job) => job.id === jobId) : undefined;
    const captions = timeline.captions ?? [];
    const stale = captions.length > 0 && !transcribing && readStored(captionsRevisionKey(project.id)) !== String(renderRevisionOf(project));

    const start = async () => {
        setRunning(true);
        try {
            await commands.transcript.transcribe(chosen, setJobId);
        } finally {
            setRunning(false);
        }
    };
    const highlight = async () => {
        setHighlighting(true);
        try {
            await commands.transcript.highlight();
        } finally {
            setHighlighting(false);
        }
    };

    return (
        <div className="transcript-panel">
            <div className="transcript-actions">
                <TrackMenu
                    candidates={candidates}
                    chosen={chosen}
                    transcribing={transcribing}
                    disabled={busy || transcribing || candidates.length === 0}
                    onChoose={choose}
                    onStart={() => void start()}
                />
                {jobId && (
                    <button
                        type="button"
                        className="transcript-button"
                        disabled={runJob !== undefined && runJob.status !== "running"}
                        onClick={() => commands.transcript.stopJob(jobId)}
                    >
                        {translate("停止转录")}
                    </button>
                )}
                {captions.length > 0 && (
                    <button type="button" className="transcript-button" disabled={busy || transcribing || highlighting} onClick={() => void highlight()}>
                        {translate(highlighting ? "正在画重点" : "自动画重点")}
                    </button>
                )}
            </div>
            {running && (
                <p className="transcript-status" role="status">
                    {runJob?.message ? translateMessage(runJob.message) : translate("正在转录所选轨道…")}
                </p>
            )}
            {stale && <p className="transcript-note transcript-note--stale">{translate("内容有变动，文稿可能不是最新，建议重新转录。")}</p>}
            {captions.length === 0 ? (
                !running && <p className="transcript-note">{translate("还没有文稿。选择需要转录的轨道，生成文字稿。")}</p>
            ) : (
                <CaptionList
                    captions={captions}
                    editable={!busy && !transcribing}
                    onSeek={commands.seekTo}
                    onChange={(next, reason) => void commands.transcript.changeCaptions(next, reason)}
                />
            )}
        </div>
    );
}
