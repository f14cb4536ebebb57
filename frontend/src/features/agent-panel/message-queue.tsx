// The messages waiting to be sent: the count, the pause, "继续发送", and
// each entry edited in place or removed.
import { useState } from "react";
import { translate } from "../../language/language";
import type { QueuedMessage } from "../../model/chat";
import { composerLimit } from "./composer-actions";

interface MessageQueueProps {
    queue: readonly QueuedMessage[];
    paused: boolean;
    editing: number;
    resumeDisabled: boolean;
    resumeHint?: string;
    onResume: () => void;
    onEdit: (index: number) => void;
    onSave: (index: number, text: string) => void;
    onCancel: () => void;
    onRemove: (index: number) => void;
}

export function MessageQueue(props: MessageQueueProps) {
    const { queue, paused, editing } = props;
    if (queue.length === 0) return null;
    return (
        <section className="message-queue" aria-label={translate("待发送消息")}>
            <header className="message-queue__head">
                <span className="message-queue__title">{translate("待发送消息")}</span>
                <span className="message-queue__count">
                    {queue.length} {translate("条待发送")}
                    {paused ? translate(" · 已暂停") : ""}
                </span>
                {paused && (
                    <button
                        type="button"
                        disabled={props.resumeDisabled}
                        data-hint={props.resumeHint}
                        aria-description={props.resumeHint}
                        onClick={props.onResume}
                    >
                        {translate("继续发送")}
                    </button>
                )}
            </header>
            <ol className="message-queue__entries">
                {queue.map((entry, index) =>
                    index === editing ? (
                        <EntryEditor key={index} text={entry.text} onSave={(text) => props.onSave(index, text)} onCancel={props.onCancel} />
                    ) : (
                        <li key={index} className="message-queue__entry">
                            <span className="message-queue__text">{entry.text}</span>
                            <button
                                type="button"
                                className="message-queue__action"
                                aria-label={translate("编辑待发送消息：{0}", { 0: entry.text })}
                                data-hint={translate("编辑")}
                                aria-description={translate("编辑")}
                                onClick={() => props.onEdit(index)}
                            >
                                ✎
                            </button>
                            <button
                                type="button"
                                className="message-queue__action"
                                aria-label={translate("移除待发送消息：{0}", { 0: entry.text })}
                                data-hint={translate("移除")}
                                aria-description={translate("移除")}
                                onClick={() => props.onRemove(index)}
                            >
                                ×
                            </button>
                        </li>
                    ),
                )}
            </ol>
        </section>
    );
}

function EntryEditor({ text, onSave, onCancel }: { text: string; onSave: (text: string) => void; onCancel: () => void }) {
    const [value, setValue] = useState(text);
    return (
        <li className="message-queue__entry message-queue__entry--editing">
            <textarea aria-label={translate("编辑待发送消息")} maxLength={composerLimit} value={value} onChange={(event) => setValue(event.target.value)} />
            <div className="message-queue__edit-actions">
                <button type="button" className="primary" disabled={!value.trim()} onClick={() => onSave(value)}>
                    {translate("保存")}
                </button>
                <button type="button" onClick={onCancel}>
                    {translate("取消")}
                </button>
            </div>
        </li>
    );
}
