// The composer: the attached animation, the set-aside draft, the text area
// (Enter sends, Shift+Enter breaks the line, keys of an input method's
// composition are its own), the agent controls, import, stop and send.
import { useEffect, useRef, type KeyboardEvent, type ReactNode } from "react";
import { translate } from "../../language/language";
import { composerLimit } from "./composer-actions";
import { submitMessage } from "./panel-commands";
import type { PanelState } from "./panel-state";

export interface ComposerFlags {
    hasProject: boolean;
    /** Another labelled operation runs. */
    busy: boolean;
    ready: boolean;
    changing: boolean;
}

interface ComposerProps {
    state: PanelState;
    flags: ComposerFlags;
    queueing: boolean;
    toolbar: ReactNode;
    onText: (text: string) => void;
    onSubmit: () => void;
    onStop: () => void;
    onImport: () => void;
    onDetachGraphic: () => void;
    onRestore: () => void;
}

export function Composer({ state, flags, queueing, toolbar, onText, onSubmit, onStop, onImport, onDetachGraphic, onRestore }: ComposerProps) {
    const area = useRef<HTMLTextAreaElement>(null);
    useEffect(() => {
        if (state.focusRequests > 0) area.current?.focus();
    }, [state.focusRequests]);
    const { running, stopping, queue, attachment, setAside } = state;
    const queued = running || queue.length > 0;
    const sendDisabled = !flags.hasProject || (flags.busy && !running) || flags.changing;
    const sendTip = queueing ? translate(state.paused ? "加入队列，等待继续发送" : "本轮结束后发送") : translate("发送请求");

    const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
        // Some input methods report their composing keys only as key code 229.
        const composing = event.nativeEvent.isComposing || event.keyCode === 229;
        if (
            !submitMessage.key?.({
                key: event.key,
                metaKey: event.metaKey,
                ctrlKey: event.ctrlKey,
                shiftKey: event.shiftKey,
                altKey: event.altKey,
                isComposing: composing,
            })
        )
            return;
        event.preventDefault();
        if (!sendDisabled) onSubmit();
    };

    return (
        <div className="composer">
            {attachment.graphic && (
                <div className="composer__attachment">
                    <span>
                        {translate(attachment.graphic.assetId ? "编辑动画：" : "使用模板：")}
                        {attachment.graphicLabel ?? translate("选中的动画")}
                    </span>
                    <button type="button" className="link-button" onClick={onDetachGraphic}>
                        {translate("移除动画上下文")}
                    </button>
                </div>
            )}
            {setAside && (
                <div className="composer__attachment">
                    <span>{translate("原草稿已保留")}</span>
                    <button type="button" className="link-button" onClick={onRestore}>
                        {translate("恢复原草稿")}
                    </button>
                </div>
            )}
            <textarea
                ref={area}
                className="composer__text"
                aria-label={translate("创作要求")}
                data-hint={translate(queued ? "Enter 加入队列，Shift+Enter 换行" : "Enter 发送，Shift+Enter 换行")}
                aria-description={translate(queued ? "Enter 加入队列，Shift+Enter 换行" : "Enter 发送，Shift+Enter 换行")}
                placeholder={translate(flags.hasProject ? "随心输入" : "先创建项目")}
                maxLength={composerLimit}
                value={state.composerText}
                onChange={(event) => onText(event.target.value)}
                onKeyDown={onKeyDown}
            />
            <div className="composer__bar" role="group" aria-label={translate("发送设置")}>
                <div className="composer__tools">
                    {toolbar}
                    <button type="button" className="composer__import" disabled={flags.busy || running} onClick={onImport}>
                        {translate("导入素材")}
                    </button>
                </div>
                {running && (
                    <button type="button" className="composer__stop" disabled={stopping} onClick={onStop}>
                        {translate(stopping ? "正在停止" : "停止生成")}
                    </button>
                )}
                <button
                    type="button"
                    className="primary composer__send"
                    disabled={sendDisabled}
                    data-hint={sendTip}
                    aria-description={sendTip}
                    onClick={onSubmit}
                >
                    {translate(queueing ? "加入待发送队列" : "发送请求")}
                </button>
            </div>
        </div>
    );
}
