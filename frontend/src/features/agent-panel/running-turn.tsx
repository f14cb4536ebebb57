// The running turn under the thread: its live reply, the status line with
// the elapsed time, the idle note and a pending permission request.
import { useEffect, useState } from "react";
import { translate } from "../../language/language";
import type { ChatMessage } from "../../model/chat";
import type { PanelState } from "./panel-state";
import { PermissionRequestView } from "./permission-request";
import { ReplyView, type ToolCardRenderer } from "./reply-view";
import { elapsedText, statusLine } from "./status-line";
import { Spinner } from "../../ui/spinner";

interface RunningTurnProps {
    state: PanelState;
    now: () => number;
    onAnswer: (optionId: string | null) => void;
    openUrl: (url: string) => void;
    copy: (text: string) => Promise<unknown>;
    toolCard?: ToolCardRenderer;
}

/** Re-renders once a second while mounted. */
function useSecondTick(now: () => number): number {
    const [time, setTime] = useState(now);
    useEffect(() => {
        const timer = window.setInterval(() => setTime(now()), 1000);
        return () => window.clearInterval(timer);
    }, [now]);
    return time;
}

export function RunningTurn({ state, now, onAnswer, openUrl, copy, toolCard }: RunningTurnProps) {
    const time = Math.max(useSecondTick(now), state.lastEventAt);
    const elapsed = Math.floor((time - state.startedAt) / 1000);
    const idle = Math.floor((time - state.lastEventAt) / 1000);
    const line = statusLine({ buffers: state.buffers, stopping: state.stopping, idleSeconds: idle });
    const live: ChatMessage = { id: state.activeId, role: "assistant", text: "", parts: state.buffers.parts };
    const elapsedWords = elapsedText(elapsed);
    return (
        <div className="running-turn">
            {state.buffers.parts.length > 0 && <ReplyView message={live} running openUrl={openUrl} copy={copy} toolCard={toolCard} />}
            <div className="running-turn__status" role="status" aria-label={`${translate("本轮执行状态")} · ${translate("已用时 {0}", { 0: elapsedWords })}`}>
                <Spinner />
                <span className="running-turn__line">{line.text}</span>
                <span className="running-turn__elapsed">{elapsedWords}</span>
            </div>
            {line.idle && !state.buffers.permission && <p className="running-turn__note">{translate("暂未收到新的进度，仍在等待回复。你可以停止本轮。")}</p>}
            {state.buffers.permission && (
                <PermissionRequestView permission={state.buffers.permission} disabled={state.answering || state.stopping} onAnswer={onAnswer} />
            )}
        </div>
    );
}
