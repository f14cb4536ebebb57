// The application frame every screen sits in: the top bar over the panels,
// the job card, the toast and the busy pill. Layout only: state is in the
// store, edits are the commands.
import type { Bridge } from "../bridge/bridge";
import "./frame.css";
import { useCommands } from "../commands/commands-context";
import { AssetDialog } from "../features/asset-dialog/asset-dialog";
import { FrameJobCard } from "../features/jobs/frame-job-card";
import { ProjectList } from "../features/project-list/project-list";
import { LoadingScreen } from "../features/start-up/loading-screen";
import { TopBar } from "../features/top-bar/top-bar";
import { FramePanels } from "../features/workspace/frame-panels";
import { useCompatiblePreviews } from "../features/workspace/use-compatible-previews";
import { useBusyLabel, useCurrentProject, useNotice, usePanels, useStarted } from "../store/selectors";
import { BusyPill } from "../ui/busy-pill";
import { Toast } from "../ui/toast";

export function Frame({ bridge }: { bridge: Bridge }) {
    const commands = useCommands();
    const notice = useNotice();
    const busyLabel = useBusyLabel();
    const started = useStarted();
    const project = useCurrentProject();
    const { projectListOpen } = usePanels();
    useCompatiblePreviews(bridge, project);

    if (!started) return <LoadingScreen notice={notice || undefined} />;
    const platform = navigator.userAgent.includes("Macintosh") ? " platform-mac" : "";
    return (
        <div className={`app nle mode-pro flex h-full flex-col${platform}`}>
            <TopBar />
            <FramePanels />
            <FrameJobCard />
            {(!project || projectListOpen) && <ProjectList />}
            <AssetDialog />
            <Toast notice={notice} onClose={commands.onClearNotice} />
            <BusyPill label={busyLabel} />
        </div>
    );
}
