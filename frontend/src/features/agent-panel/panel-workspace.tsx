// The generation workspace that stands in place of the conversation: the
// project's tasks while they are open, else the selected creation tab's.
import type { Project } from "../../model/project";
import { AnimationWorkspace, AudioWorkspace, ImageWorkspace, TasksWorkspace, VideoWorkspace } from "../generation";
import type { PanelGeneration } from "./use-panel-generation";

/** The workspace `generation` shows, or null for the conversation. */
export function PanelWorkspace({ generation, project }: { generation: PanelGeneration; project: Project | undefined }) {
    const { view, tasks, error, callbacks } = generation;
    const assets = project?.assets ?? [];
    if (view.tasksOpen && project)
        return (
            <TasksWorkspace
                projectId={project.id}
                tasks={tasks}
                assets={assets}
                error={error}
                callbacks={callbacks}
                onClose={generation.closeTasks}
                onEditImage={generation.openImages}
            />
        );
    switch (view.tab) {
        case "image":
            return <ImageWorkspace project={project} selected={view.imageJob} onSelect={generation.selectImageJob} callbacks={callbacks} />;
        case "video":
            return <VideoWorkspace />;
        case "audio":
            return <AudioWorkspace />;
        case "mg":
            return project ? <AnimationWorkspace projectId={project.id} assets={assets} onCreate={generation.createAnimation} callbacks={callbacks} /> : null;
        default:
            return null;
    }
}
