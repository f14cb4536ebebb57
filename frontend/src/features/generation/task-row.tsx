import type { ProjectTask } from "../../model/project-task";
import { ProgressBar } from "../../ui/progress-bar";
import { KindIcon } from "./kind-icon";
import { formatTaskTime, kindLabel, taskStateLabel } from "./task-labels";

/** One task in the list; opens its detail. */
export function TaskRow({ task, onOpen }: { task: ProjectTask; onOpen: () => void }) {
    return (
        <li>
            <button type="button" className={`task-row task-row--${task.state}`} onClick={onOpen}>
                <KindIcon kind={task.kind} />
                <span className="task-row__body">
                    <span className="task-row__title">{task.title || kindLabel(task.kind)}</span>
                    <span className="task-row__meta">
                        {task.title && <span>{kindLabel(task.kind)}</span>}
                        <span className={`task-state task-state--${task.state}`}>{taskStateLabel(task)}</span>
                        <span>{formatTaskTime(task.createdAt)}</span>
                    </span>
                    {task.progress !== undefined && <ProgressBar className="task-row__progress" value={task.progress} />}
                </span>
            </button>
        </li>
    );
}
