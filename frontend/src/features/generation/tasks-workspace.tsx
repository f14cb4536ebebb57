import { useState } from "react";
import { translate, translateMessage } from "../../language/language";
import type { Asset } from "../../model/asset";
import type { GenerationJob } from "../../model/generation";
import { filterTasks, type ProjectTask, type TaskFilter } from "../../model/project-task";
import { useGeneration } from "./generation-context";
import type { GenerationCallbacks } from "./generation-callbacks";
import { TaskDetail } from "./task-detail";
import { TaskRow } from "./task-row";
import "./generation.css";

interface TasksWorkspaceProps {
    projectId: string;
    tasks: readonly ProjectTask[];
    assets: readonly Asset[];
    error: string;
    callbacks: GenerationCallbacks;
    onClose: () => void;
    onEditImage: (job: GenerationJob) => void;
}

const filters: ReadonlyArray<readonly [TaskFilter, string]> = [
    ["all", "全部"],
    ["open", "待完成"],
    ["ended", "已结束"],
];

/** The project's tasks in place of the panel's content: filters, rows, one task's detail. */
export function TasksWorkspace({ projectId, tasks, assets, error, callbacks, onClose, onEditImage }: TasksWorkspaceProps) {
    const { sync } = useGeneration();
    const [filter, setFilter] = useState<TaskFilter>("all");
    const [openId, setOpenId] = useState("");
    const open = tasks.find((task) => task.id === openId);
    const shown = filterTasks(tasks, filter);

    return (
        <section className="tasks-workspace" aria-label={translate("项目任务")}>
            <header className="generation-heading">
                <button type="button" className="icon-button" aria-label={translate("返回工作区")} data-hint={translate("返回工作区")} onClick={onClose}>
                    ‹
                </button>
                <h2>{translate("项目任务")}</h2>
                <button type="button" onClick={() => void sync.refresh()}>
                    {translate("刷新任务")}
                </button>
            </header>
            {error && <p className="form-error tasks-workspace__error">{translateMessage(error)}</p>}
            {open ? (
                <TaskDetail task={open} projectId={projectId} assets={assets} callbacks={callbacks} onBack={() => setOpenId("")} onEditImage={onEditImage} />
            ) : (
                <>
                    <div className="segmented" role="group" aria-label={translate("任务筛选")}>
                        {filters.map(([value, label]) => (
                            <button key={value} type="button" aria-pressed={filter === value} onClick={() => setFilter(value)}>
                                {translate(label)}
                            </button>
                        ))}
                    </div>
                    {shown.length === 0 ? (
                        <div className="generation-empty">
                            <strong>{translate("暂无任务")}</strong>
                            <p>{translate("对话中发起的图片、视频、音乐和 MG 生成任务会显示在这里。")}</p>
                        </div>
                    ) : (
                        <ul className="task-list">
                            {shown.map((task) => (
                                <TaskRow key={task.id} task={task} onOpen={() => setOpenId(task.id)} />
                            ))}
                        </ul>
                    )}
                </>
            )}
        </section>
    );
}
