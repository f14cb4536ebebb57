// The application frame every screen sits in: the top bar over the panels,
// the job card, the dialogs and the update notice, the toast and the busy
// pill, and the hints. Layout only: state is in the store, edits are the commands.
import type { ReactNode } from "react";
import type { Bridge } from "../bridge/bridge";
import "./frame.css";
import { useCommands } from "../commands/commands-context";
import { AboutDialog } from "../features/about/about-dialog";
import { AccountDialog } from "../features/account/account-dialog";
import { FrameJobCard } from "../features/jobs/frame-job-card";
import { SettingsDialog } from "../features/settings/settings-dialog";
import { AssetDialog } from "../features/asset-dialog/asset-dialog";
import { ProjectList } from "../features/project-list/project-list";
import { LoadingScreen } from "../features/start-up/loading-screen";
import { TemplateEditorHost } from "../features/template-editor/template-editor-host";
import { TopBar } from "../features/top-bar/top-bar";
import { UpdateOverlay } from "../features/updates/update-overlay";
import { FramePanels } from "../features/workspace/frame-panels";
import { useCompatiblePreviews } from "../features/workspace/use-compatible-previews";
import { useBusyLabel, useCurrentProject, useNotice, usePanels, useStarted } from "../store/selectors";
import { BusyPill } from "../ui/busy-pill";
import { HintLayer } from "../ui/hint-layer";
import { Toast } from "../ui/toast";

export function Frame({ bridge, assistant }: { bridge: Bridge; assistant?: ReactNode }) {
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
            <FramePanels assistant={assistant} />
            <FrameJobCard />
            <UpdateOverlay />
            <AccountDialog />
            <SettingsDialog bridge={bridge} />
            <AboutDialog />
            {(!project || projectListOpen) && <ProjectList />}
            <AssetDialog />
            <TemplateEditorHost />
            <Toast notice={notice} onClose={commands.onClearNotice} />
            <BusyPill label={busyLabel} />
            <HintLayer />
        </div>
    );
}
