import { useMemo } from "react";
import type { Project } from "../../model/project";
import { projectTasks, type ProjectTask } from "../../model/project-task";
import { useAppStore } from "../../store/selectors";
import { useGenerationJobs } from "./generation-context";

const noJobs: never[] = [];

/** The tasks of `project`: its agent-started animation renders and generation jobs. */
export function useProjectTasks(project: Project | undefined): ProjectTask[] {
    const localJobs = useAppStore((state) => state.backend?.jobs ?? noJobs);
    const generationJobs = useGenerationJobs(project?.id ?? "");
    return useMemo(() => (project ? projectTasks(project.id, localJobs, generationJobs, project.assets ?? []) : []), [project, localJobs, generationJobs]);
}
