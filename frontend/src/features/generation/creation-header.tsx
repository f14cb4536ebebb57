import { useRef } from "react";
import { translate } from "../../language/language";
import { taskCount, type ProjectTask } from "../../model/project-task";
import { Spinner } from "../../ui/spinner";
import "./generation.css";

/** Whether the creation tabs beyond the assistant are shown. */
export const generationTabsShown = false;

export type CreationTab = "ai" | "image" | "video" | "audio" | "mg";

const tabs: ReadonlyArray<readonly [CreationTab, string]> = [
    ["ai", "AI"],
    ["image", "图片"],
    ["video", "视频"],
    ["audio", "音频"],
    ["mg", "MG"],
];

interface CreationHeaderProps {
    tab: CreationTab;
    onSelectTab: (tab: CreationTab) => void;
    turnRunning: boolean;
    tasks: readonly ProjectTask[];
    tasksOpen: boolean;
    onToggleTasks: () => void;
}

const countTitles = { running: "{0} 进行中", attention: "{0} 需要处理", all: "项目任务" } as const;

/** The agent panel's header: the creation tabs and the tasks button with its count. */
export function CreationHeader({ tab, onSelectTab, turnRunning, tasks, tasksOpen, onToggleTasks }: CreationHeaderProps) {
    const shown = generationTabsShown ? tabs : tabs.slice(0, 1);
    const list = useRef<HTMLDivElement>(null);
    const { count, kind } = taskCount(tasks);

    function onKeyDown(event: React.KeyboardEvent) {
        const index = shown.findIndex(([value]) => value === tab);
        const next = { ArrowRight: index + 1, ArrowLeft: index - 1 + shown.length, Home: 0, End: shown.length - 1 }[event.key];
        if (next === undefined) return;
        event.preventDefault();
        const [value] = shown[next % shown.length];
        onSelectTab(value);
        list.current?.querySelector<HTMLElement>(`[data-tab="${value}"]`)?.focus();
    }

    return (
        <header className="creation-header">
            <div className="creation-tabs" role="tablist" aria-label={translate("创作工作区")} ref={list} onKeyDown={onKeyDown}>
                {shown.map(([value, label]) => (
                    <button
                        key={value}
                        type="button"
                        role="tab"
                        data-tab={value}
                        aria-selected={tab === value && !tasksOpen}
                        tabIndex={tab === value ? 0 : -1}
                        onClick={() => onSelectTab(value)}
                    >
                        {translate(label)}
                        {value === "ai" && turnRunning && <Spinner label={translate("助手正在处理请求")} />}
                    </button>
                ))}
            </div>
            <button
                type="button"
                className="tasks-button"
                aria-label={translate("查看项目任务")}
                aria-pressed={tasksOpen}
                data-hint={translate(countTitles[kind], { 0: count })}
                aria-description={translate(countTitles[kind], { 0: count })}
                onClick={onToggleTasks}
            >
                {translate("任务")}
                {count > 0 && <span className={`tasks-button__count tasks-button__count--${kind}`}>{count}</span>}
            </button>
        </header>
    );
}
