import { useRef, useState } from "react";
import { translate } from "../../language/language";
import type { GenerationJob } from "../../model/generation";
import type { Project } from "../../model/project";
import { useGeneration, useGenerationJobs } from "./generation-context";
import type { GenerationCallbacks } from "./generation-callbacks";
import { ImageJobList } from "./image-job-list";
import { ImageTaskEditor } from "./image-task-editor";
import "./generation.css";

interface ImageWorkspaceProps {
    project?: Project;
    /** The job being adjusted, chosen here or from the tasks workspace. */
    selected?: GenerationJob;
    onSelect: (job: GenerationJob | undefined) => void;
    callbacks: Pick<GenerationCallbacks, "previewAsset" | "addToTimeline">;
}

const newerFirst = (a: GenerationJob, b: GenerationJob) => ((a.createdAt ?? "") < (b.createdAt ?? "") ? 1 : (a.createdAt ?? "") > (b.createdAt ?? "") ? -1 : 0);

/** The image tab: an editor for a new task or the selected one, and the project's image jobs. */
export function ImageWorkspace({ project, selected, onSelect, callbacks }: ImageWorkspaceProps) {
    const { sync } = useGeneration();
    const listed = useGenerationJobs(project?.id ?? "");
    const [submitted, setSubmitted] = useState<GenerationJob[]>([]);
    const top = useRef<HTMLElement>(null);

    const jobs = [
        ...submitted.filter((job) => !listed.some((held) => held.id === job.id)),
        ...listed.filter((job) => (job.mediaType ?? "image") === "image").sort(newerFirst),
    ];
    const onSubmitted = (job: GenerationJob) => {
        setSubmitted((held) => [job, ...held.filter((candidate) => candidate.id !== job.id)]);
        onSelect(undefined);
        void sync.refresh();
    };
    const select = (job: GenerationJob) => {
        onSelect(job);
        top.current?.scrollIntoView({ block: "start" });
    };

    return (
        <section className="image-workspace" ref={top}>
            <header className="generation-heading">
                <h2>{translate(selected ? "调整图片任务" : "生成图片")}</h2>
                {selected && (
                    <button type="button" onClick={() => onSelect(undefined)}>
                        {translate("新建图片任务")}
                    </button>
                )}
            </header>
            <p className="generation-note">{translate("描述画面，生成后自动加入我的素材。")}</p>
            {!project ? (
                <p className="generation-empty">{translate("先创建或选择项目，生成的图片会加入素材库。")}</p>
            ) : (
                <>
                    {/* The new task's editor stays mounted while a job is adjusted, so its draft is kept. */}
                    <div hidden={selected !== undefined}>
                        <ImageTaskEditor projectId={project.id} assets={project.assets ?? []} onSubmitted={onSubmitted} />
                    </div>
                    {selected && (
                        <ImageTaskEditor
                            key={selected.id}
                            projectId={project.id}
                            job={selected}
                            assets={project.assets ?? []}
                            onSubmitted={onSubmitted}
                            onCancel={() => onSelect(undefined)}
                        />
                    )}
                    <ImageJobList
                        projectId={project.id}
                        jobs={jobs}
                        assets={project.assets ?? []}
                        callbacks={callbacks}
                        onSelect={select}
                        onRefresh={() => void sync.refresh()}
                    />
                </>
            )}
        </section>
    );
}
