import type { ReactNode } from "react";
import { translate } from "../language/language";
import type { ProjectDocument } from "./app-state";
import { Wordmark } from "./wordmark";

interface TopBarProps {
    project: ProjectDocument | undefined;
    appVersion: string;
    busy: boolean;
    projectListOpen: boolean;
    onToggleAssistant: () => void;
    onToggleProjectList: () => void;
    onOpenProjectFolder: () => void;
    exportControl: ReactNode;
}

/** The bar across the window's top, a drag region of the window. */
export function TopBar(props: TopBarProps) {
    const { project, busy, projectListOpen } = props;
    return (
        <header className="top-bar flex items-center gap-2 px-3" data-window-drag-region="">
            <Wordmark />
            <button type="button" title={translate("显示 / 隐藏 AI 面板")} aria-label={translate("显示 / 隐藏 AI 面板")} onClick={props.onToggleAssistant}>
                <span aria-hidden="true">✦</span>
            </button>
            <button
                type="button"
                className="top-bar__project"
                title={translate(projectListOpen ? "返回剪辑" : "项目列表")}
                disabled={busy}
                onClick={props.onToggleProjectList}
            >
                {project ? project.name : translate("选择项目")}
            </button>
            {project && (
                <button type="button" title={translate("打开项目文件夹")} aria-label={translate("打开项目文件夹")} disabled={busy} onClick={props.onOpenProjectFolder}>
                    <span aria-hidden="true">▤</span>
                </button>
            )}
            <span className="flex-1" />
            <span className="top-bar__version">v{props.appVersion}</span>
            {props.exportControl}
        </header>
    );
}
