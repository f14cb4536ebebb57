// A reply's run of tool calls: one summary line that opens to a row per
// tool, each row opening to its details text.
import { useState } from "react";
import { translate } from "../../language/language";
import type { ToolPart, ToolStatus } from "../../model/chat";
import { activityCounts, activityLabel, activityStatus, labelOfTool, statusWords, toolDetailsText } from "./activity-summary";

const statusIcons: Record<ToolStatus, string> = {
    in_progress: "◌",
    pending: "◌",
    completed: "✓",
    failed: "✕",
    cancelled: "■",
    interrupted: "!",
    ended: "–",
};

function summaryLabel(tools: readonly ToolPart[]): { shown: string; full: string } {
    const { shown, leftOut, all } = activityLabel(tools);
    if (all.length === 0) return { shown: translate("执行记录"), full: translate("执行记录") };
    const joined = shown.map((label) => translate(label)).join(translate("、"));
    const more = leftOut === undefined ? "" : translate("等 {0} 项操作", { 0: leftOut });
    return { shown: `${joined}${more ? ` ${more}` : ""}`, full: all.map((label) => translate(label)).join(translate("、")) };
}

function countsText(tools: readonly ToolPart[], status: ToolStatus): string {
    const counts = activityCounts(tools, status);
    const pieces: string[] = [];
    if (counts.calls !== undefined) pieces.push(`${counts.calls} ${translate("次")}`);
    if (counts.failed !== undefined) pieces.push(`${counts.failed} ${translate("项失败")}`);
    if (counts.unfinished !== undefined) pieces.push(`${counts.unfinished} ${translate("项未完成")}`);
    for (const word of counts.words) pieces.push(translate(word));
    return pieces.join(" · ");
}

export function ActivityBlock({ tools }: { tools: readonly ToolPart[] }) {
    const [open, setOpen] = useState(false);
    const status = activityStatus(tools);
    const label = summaryLabel(tools);
    const spoken = translate("{0}，{1} 次调用，{2}", { 0: label.full, 1: tools.length, 2: translate(statusWords[status]) });
    return (
        <div className="activity-block" data-status={status}>
            <button
                type="button"
                className="activity-block__summary"
                aria-expanded={open}
                aria-label={spoken}
                data-hint={label.full}
                aria-description={label.full}
                onClick={() => setOpen(!open)}
            >
                <span className="activity-block__icon" aria-hidden="true">
                    {statusIcons[status]}
                </span>
                <span className="activity-block__label">{label.shown}</span>
                <span className="activity-block__counts">{countsText(tools, status)}</span>
            </button>
            {open && (
                <ul className="activity-block__rows">
                    {tools.map((tool) => (
                        <ToolRow key={tool.id} tool={tool} />
                    ))}
                </ul>
            )}
        </div>
    );
}

function ToolRow({ tool }: { tool: ToolPart }) {
    const [open, setOpen] = useState(false);
    const label = labelOfTool(tool);
    const details = toolDetailsText(tool, label);
    const head = (
        <>
            <span className="activity-block__icon" aria-hidden="true">
                {statusIcons[tool.status]}
            </span>
            <span className="activity-block__label">{translate(label)}</span>
            <span className="activity-block__counts">{translate(statusWords[tool.status])}</span>
        </>
    );
    return (
        <li className="activity-row" data-status={tool.status}>
            {details ? (
                <button type="button" className="activity-row__head" aria-expanded={open} onClick={() => setOpen(!open)}>
                    {head}
                </button>
            ) : (
                <div className="activity-row__head">{head}</div>
            )}
            {open && details && <pre className="activity-row__details">{translateDetails(details)}</pre>}
        </li>
    );
}

/** The details' own headings in the interface language; the tool's texts as they are. */
function translateDetails(details: string): string {
    return details.replace(/^(原始工具|原始标题|原始命令)：(.*)$/gm, (_, head: string, rest: string) => translate(`${head}：{0}`, { 0: rest }));
}
