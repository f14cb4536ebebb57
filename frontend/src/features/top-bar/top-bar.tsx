import { useCommands } from "../../commands/commands-context";
import { translate } from "../../language/language";
import { timelineDuration } from "../../model/timeline";
import { changePanels, showAssistant } from "../../store/app-store";
import { useBusyLabel, useCurrentJob, useCurrentProject, useDismissedJobs, usePanels } from "../../store/selectors";
import { Wordmark } from "../../ui/wordmark";
import { AccountButton } from "../account/account-button";
import { SettingsButton } from "../settings/settings-button";
import { VersionControl } from "../updates/version-control";
import { ExportControl } from "./export-control";
import "./top-bar.css";

/** The bar across the window's top, a drag region of the window. */
export function TopBar() {
    const commands = useCommands();
    const project = useCurrentProject();
    const job = useCurrentJob();
    const dismissed = useDismissedJobs();
    const busy = useBusyLabel() !== "";
    const { assistantShown, projectListOpen } = usePanels();
    const exportJob = job?.kind === "export" && !dismissed.has(job.id) ? job : undefined;
    const exportDisabled = busy || timelineDuration(project?.timeline) === 0;
    const listAction = translate(projectListOpen ? "返回剪辑" : "项目列表");
    return (
        <header className="top-bar flex items-center gap-2 px-3" data-window-drag-region="">
            <Wordmark />
            <button
                type="button"
                data-hint={translate("显示 / 隐藏 AI 面板")}
                aria-label={translate("显示 / 隐藏 AI 面板")}
                onClick={() => showAssistant(!assistantShown)}
            >
                <span aria-hidden="true">✦</span>
            </button>
            <button
                type="button"
                className="top-bar__project"
                data-hint={project ? `${project.name}\n${listAction}` : listAction}
                aria-description={listAction}
                disabled={busy}
                onClick={() => changePanels({ projectListOpen: !projectListOpen })}
            >
                {project ? project.name : translate("选择项目")}
            </button>
            {project && (
                <button
                    type="button"
                    data-hint={translate("打开项目文件夹")}
                    aria-label={translate("打开项目文件夹")}
                    disabled={busy}
                    onClick={() => void commands.openProjectFolder()}
                >
                    <span aria-hidden="true">▤</span>
                </button>
            )}
            <span className="flex-1" />
            <VersionControl />
            <ExportControl job={exportJob} project={project} disabled={exportDisabled} />
            <AccountButton />
            <SettingsButton />
        </header>
    );
}
