// What the agent panel takes of the generation screens.
export type { GenerationCallbacks } from "./generation-callbacks";
export { scrollReplyIntoView } from "./generation-callbacks";
export { GenerationContext, useGeneration, useGenerationError, useGenerationJobs, type GenerationServices } from "./generation-context";
export { CreationHeader, generationTabsShown, type CreationTab } from "./creation-header";
export { TasksWorkspace } from "./tasks-workspace";
export { ToolPartCard } from "./tool-part-card";
export { MediaGenerationCard } from "./media-generation-card";
export { ImageWorkspace } from "./image-workspace";
export { ImageTaskEditor } from "./image-task-editor";
export { AnimationWorkspace, AudioWorkspace, VideoWorkspace } from "./unopened-workspaces";
export { useProjectTasks } from "./use-project-tasks";
