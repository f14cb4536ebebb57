// The collapsible summary of a reply's consecutive tool calls: its status,
// its label, its counts and each tool's details text. Texts are the page's
// own (Chinese) and are translated where they are shown.
import { toolLabel } from "../../agent/activity-labels";
import type { ToolPart, ToolStatus } from "../../model/chat";
import { isUnfinished } from "./tool-parts";

export const statusWords: Record<ToolStatus, string> = {
    in_progress: "进行中",
    pending: "等待中",
    completed: "已完成",
    failed: "失败",
    cancelled: "已停止",
    interrupted: "已中断",
    ended: "已结束",
};

const reviewLabel = "操作安全审核";

export const labelOfTool = (tool: ToolPart): string => toolLabel(tool.title, tool.name, tool.toolKind, tool.command);

/** A finished reply shows its unfinished tools as ended. */
export const shownTools = (tools: readonly ToolPart[], running: boolean): ToolPart[] =>
    running ? [...tools] : tools.map((tool) => (isUnfinished(tool.status) ? { ...tool, status: "ended" } : tool));

export function activityStatus(tools: readonly ToolPart[]): ToolStatus {
    const active = tools.find((tool) => isUnfinished(tool.status));
    if (active) return active.status;
    if (tools.some((tool) => tool.status === "failed")) return "failed";
    const stopped = tools.filter((tool) => tool.status === "cancelled" || tool.status === "interrupted" || tool.status === "ended");
    if (stopped.length > 0) {
        if (stopped.some((tool) => tool.status === "interrupted")) return "interrupted";
        return stopped.some((tool) => tool.status === "cancelled") ? "cancelled" : "ended";
    }
    return tools.length > 0 && tools.every((tool) => tool.status === "completed") ? "completed" : "ended";
}

export interface ActivityLabel {
    /** The shown label, as [text, count] where count fills "等 {0} 项操作" when some were left out. */
    shown: string[];
    leftOut: number | undefined;
    /** Every distinct label, for the tooltip. */
    all: string[];
}

export function activityLabel(tools: readonly ToolPart[]): ActivityLabel {
    const distinct = [...new Set(tools.map(labelOfTool))];
    const withoutReview = distinct.filter((label) => label !== reviewLabel);
    const all = withoutReview.length > 0 ? withoutReview : distinct;
    const active = tools.find((tool) => isUnfinished(tool.status));
    const activeLabel = active ? labelOfTool(active) : undefined;
    const shown = all.slice(0, 3);
    if (activeLabel && all.includes(activeLabel) && !shown.includes(activeLabel) && shown.length === 3) shown[2] = activeLabel;
    return { shown, leftOut: all.length > shown.length ? all.length : undefined, all };
}

export interface ActivityCounts {
    /** Number of tools, shown with "次" when more than one. */
    calls?: number;
    failed?: number;
    unfinished?: number;
    /** Status words shown after the counts (untranslated). */
    words: string[];
}

export function activityCounts(tools: readonly ToolPart[], status: ToolStatus): ActivityCounts {
    const failed = tools.filter((tool) => tool.status === "failed").length;
    const unfinished = tools.filter((tool) => ["cancelled", "interrupted", "ended"].includes(tool.status)).length;
    const active = tools.find((tool) => tool.status === "in_progress");
    const activeWord = active && (failed > 0 || unfinished > 0) ? [statusWords[active.status]] : [];
    if (tools.length === 1) return { words: [statusWords[status]] };
    if (failed > 0) return { calls: tools.length, failed, words: activeWord };
    if (unfinished > 0) return { calls: tools.length, unfinished, words: activeWord };
    return { calls: tools.length, words: status === "completed" ? [] : [statusWords[status]] };
}

/** What a tool row opens to: its raw name, title and command where they say more than the label, then its detail. */
export function toolDetailsText(tool: ToolPart, label = labelOfTool(tool)): string {
    const lines: string[] = [];
    if (tool.name) lines.push(`原始工具：${tool.name}`);
    if (tool.title && tool.title !== label && tool.title !== tool.name) lines.push(`原始标题：${tool.title}`);
    const title = tool.title ?? "";
    if (tool.command && tool.command !== title && tool.command !== title.slice(1, -1)) lines.push(`原始命令：${tool.command}`);
    if (tool.detail) lines.push(tool.detail);
    return lines.join("\n\n");
}
