// The texts of the tasks' kinds, states and generation statuses, and the
// time a task is shown with.
import { interfaceLocale, translate } from "../../language/language";
import type { ProjectTask, TaskKind, TaskState } from "../../model/project-task";

const kindLabels: Record<TaskKind, string> = { video: "视频生成", music: "音乐生成", image: "图片生成", graphics: "MG 动画" };
const stateLabels: Record<TaskState, string> = { running: "进行中", attention: "需要处理", done: "已完成", failed: "失败", cancelled: "已停止" };
const statusLabels: Record<string, string> = {
    pending: "排队中",
    processing: "生成中",
    submitting: "正在提交",
    success: "已生成",
    failed: "生成失败",
    submission_unknown: "提交状态待核对",
};

export const kindLabel = (kind: TaskKind) => translate(kindLabels[kind]);

/** A generation job's status in words; an unknown one as it came. */
export const statusLabel = (status: string) => (statusLabels[status] ? translate(statusLabels[status]) : status);

/** What a row says of a task's state: a generation job's status, else the state. */
export const taskStateLabel = (task: ProjectTask) => (task.generation ? statusLabel(task.generation.status) : translate(stateLabels[task.state]));

/** Month, day and 24-hour time in the interface locale; a text that is no time stays as it is. */
export function formatTaskTime(createdAt: string): string {
    const time = new Date(createdAt);
    if (!createdAt || Number.isNaN(time.getTime())) return createdAt;
    return time.toLocaleString(interfaceLocale() === "zh" ? "zh-CN" : "en-US", {
        month: "2-digit",
        day: "2-digit",
        hour: "2-digit",
        minute: "2-digit",
        second: "2-digit",
        hour12: false,
    });
}
