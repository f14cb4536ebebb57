// The thread: the empty conversation or the messages, the running turn and
// the button that scrolls to the end.
import { useEffect, useRef, type ReactNode } from "react";
import { translate } from "../../language/language";
import type { ChatMessage } from "../../model/chat";
import { ReplyView, type ToolCardRenderer } from "./reply-view";

interface ConversationThreadProps {
    messages: readonly ChatMessage[];
    running: boolean;
    /** Changes whenever new content arrives at the end, which then scrolls into view. */
    follow: string;
    empty: ReactNode;
    live: ReactNode;
    after: ReactNode;
    openUrl: (url: string) => void;
    copy: (text: string) => Promise<unknown>;
    toolCard?: ToolCardRenderer;
}

export function ConversationThread({ messages, running, follow, empty, live, after, openUrl, copy, toolCard }: ConversationThreadProps) {
    const end = useRef<HTMLDivElement>(null);
    const toEnd = () => {
        end.current?.scrollIntoView({ block: "end" });
    };
    useEffect(() => {
        end.current?.scrollIntoView({ block: "end" });
    }, [follow]);
    return (
        <div className="conversation-thread">
            <div className="conversation-thread__scroll">
                {messages.length === 0 && !running ? empty : null}
                {messages.map((message, index) =>
                    message.role === "user" ? (
                        <div key={index} className="user-message">
                            <p>{message.text}</p>
                        </div>
                    ) : (
                        <ReplyView key={message.id ?? index} message={message} running={false} openUrl={openUrl} copy={copy} toolCard={toolCard} />
                    ),
                )}
                {live}
                {after}
                <div ref={end} />
            </div>
            {messages.length > 0 && (
                <button type="button" className="conversation-thread__to-end" onClick={toEnd}>
                    {translate(running ? "查看当前任务" : "回到最新回复")}
                </button>
            )}
        </div>
    );
}
