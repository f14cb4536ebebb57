// The hooks through which screens read the store. A selector answers a value
// the store holds, never a new object, so a screen redraws only when its slice changes.
import type { Job } from "../model/job";
import type { Project } from "../model/project";
import type { AgentSetupState } from "./agent-setup-state";
import type { AccountState } from "./account-state";
import type { UpdateState } from "./update-state";
import { appStore, currentProject, type AppStoreState, type Panels } from "./app-store";
import { useSelector } from "./external-store";
import { currentJob } from "./timed-rules";

export const useAppStore = <T>(select: (state: AppStoreState) => T): T => useSelector(appStore, select);

const noProjects: readonly Project[] = [];

export const useProjects = (): readonly Project[] => useAppStore((state) => state.backend?.projects ?? noProjects);
export const useCurrentProject = (): Project | undefined => useAppStore(currentProject);
export const useCurrentJob = (): Job | undefined => useAppStore(currentJob);
export const useBusyLabel = (): string => useAppStore((state) => state.busyLabel);
export const useNotice = (): string => useAppStore((state) => state.notice);
export const usePanels = (): Panels => useAppStore((state) => state.panels);
export const useDismissedJobs = (): ReadonlySet<string> => useAppStore((state) => state.dismissedJobs);
export const useAppVersion = (): string | undefined => useAppStore((state) => state.backend?.appVersion);
/** Whether the start-up view has arrived. */
export const useStarted = (): boolean => useAppStore((state) => state.backend !== undefined);
/** The agent setup: chosen agent, catalogues, account, options and their loading. */
export const useAgentSetup = (): AgentSetupState => useAppStore((state) => state.agentSetup);
export const useAccountState = (): AccountState => useAppStore((state) => state.account);
export const useUpdateState = (): UpdateState => useAppStore((state) => state.updates);
/** Installing would lose work or stop a task: something is busy, the template editor is open or a job runs. */
export const useUpdateBlocked = (): boolean =>
    useAppStore(
        (state) => state.busyLabel !== "" || state.panels.templateEditor !== undefined || (state.backend?.jobs ?? []).some((job) => job.status === "running"),
    );
export const usePlayhead = (): AppStoreState["playhead"] => useAppStore((state) => state.playhead);
export const useReadyPreviews = (): ReadonlySet<string> => useAppStore((state) => state.readyPreviews);
export const usePlayheadTime = (): number => useAppStore((state) => state.playhead.time);
export const useSelection = (): AppStoreState["selection"] => useAppStore((state) => state.selection);
/** What the player shows in place of the timeline. */
export const usePlayerPreview = (): AppStoreState["preview"] => useAppStore((state) => state.preview);
export const useShowCaptions = (): boolean => useAppStore((state) => state.showCaptions);
