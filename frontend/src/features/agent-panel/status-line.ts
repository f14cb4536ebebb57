// The running turn's status line by its priorities, the idle note after 30
// seconds without news, and the elapsed time in words.
import { translate } from "../../language/language";
import { labelOfTool } from "./activity-summary";
import type { TurnBuffers } from "./turn-events";

export const idleNoteSeconds = 30;

export interface StatusFacts {
    buffers: TurnBuffers;
    stopping: boolean;
    /** Whole seconds since the last accepted event. */
    idleSeconds: number;
}

/** The status line (translated) and whether the idle note shows. */
export function statusLine({ buffers, stopping, idleSeconds }: StatusFacts): { text: string; idle: boolean } {
    if (stopping) return { text: translate("正在停止…"), idle: false };
    if (buffers.permission) return { text: translate("等待你确认"), idle: false };
    if (idleSeconds >= idleNoteSeconds) return { text: translate("正在等待回复"), idle: true };
    if (buffers.statusLine) return { text: translate(buffers.statusLine), idle: false };
    const active = [...buffers.parts].reverse().find((part) => part.kind === "tool" && part.status === "in_progress");
    if (active?.kind === "tool") {
        const label = labelOfTool(active);
        return { text: label === "操作安全审核" ? translate("正在审核操作") : translate("正在{0}", { 0: translate(label) }), idle: false };
    }
    if (buffers.parts.some((part) => part.kind === "text")) return { text: translate("正在回复"), idle: false };
    return { text: translate("正在处理请求"), idle: false };
}

export function elapsedText(seconds: number): string {
    const whole = Math.max(0, Math.floor(seconds));
    return whole < 60 ? translate("{0} 秒", { 0: whole }) : translate("{0} 分 {1} 秒", { 0: Math.floor(whole / 60), 1: whole % 60 });
}
