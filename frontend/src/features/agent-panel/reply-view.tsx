// One reply of the agent: its text and activity blocks, and once finished
// its duration, its failure box or outcome line, and the copy button.
import { Fragment, useEffect, useState, type ReactNode } from "react";
import { translate } from "../../language/language";
import type { ChatMessage, ToolPart } from "../../model/chat";
import { ActivityBlock } from "./activity-block";
import { MarkdownText } from "./markdown-text";
import { failureWording, modelErrorOf } from "./model-error";
import { copiedText, replyBlocks } from "./reply-blocks";
import { elapsedText } from "./status-line";

/** The card a tool part of the reply `requestId` holds (the media-generation form), shown under its activity block. */
export type ToolCardRenderer = (part: ToolPart, requestId: string) => ReactNode;

interface ReplyViewProps {
    message: ChatMessage;
    running: boolean;
    openUrl: (url: string) => void;
    copy: (text: string) => Promise<unknown>;
    toolCard?: ToolCardRenderer;
}

export function ReplyView({ message, running, openUrl, copy, toolCard }: ReplyViewProps) {
    const blocks = replyBlocks(message, running);
    const modelError = modelErrorOf(message.text);
    const failure = message.failure ?? (modelError !== undefined ? message.text : undefined);
    const failed = message.outcome === "failed" && failure !== undefined;
    const copyText = copiedText(message, blocks);
    const requestId = message.id;
    return (
        <article className="reply" id={message.id ? `conversation-${message.id}` : undefined}>
            {blocks.map((block, index) =>
                block.kind === "activity" ? (
                    <Fragment key={index}>
                        <ActivityBlock tools={block.tools} />
                        {toolCard &&
                            requestId &&
                            block.tools
                                .filter((tool) => tool.mediaForm !== undefined)
                                .map((tool) => <Fragment key={tool.id}>{toolCard(tool, requestId)}</Fragment>)}
                    </Fragment>
                ) : modelError === undefined ? (
                    <MarkdownText key={index} text={block.text} openUrl={openUrl} />
                ) : null,
            )}
            {!running && failed && <FailureBox failure={failure} />}
            {!running && !failed && message.outcome === "interrupted" && <p className="reply__outcome">{translate("已停止，保留本轮内容")}</p>}
            {!running && !failed && message.outcome === "failed" && <p className="reply__outcome">{translate("本轮未完成，保留已返回的内容")}</p>}
            {!running && (
                <footer className="reply__footer">
                    {message.durationSeconds !== undefined && (
                        <span className="reply__duration">
                            {translate("本轮用时")} {elapsedText(message.durationSeconds)}
                        </span>
                    )}
                    {(copyText || message.failure) && <CopyButton text={copyText} failed={message.failure !== undefined} copy={copy} />}
                </footer>
            )}
        </article>
    );
}

function FailureBox({ failure }: { failure: string }) {
    const [open, setOpen] = useState(false);
    const shown = modelErrorOf(failure) ?? failure;
    return (
        <div className="reply__failure" role="alert">
            <strong>{translate("本轮请求失败")}</strong>
            <p>{failureWording(shown)}</p>
            <button type="button" className="link-button" aria-expanded={open} onClick={() => setOpen(!open)}>
                {translate("查看错误详情")}
            </button>
            {open && <pre className="reply__failure-raw">{failure}</pre>}
        </div>
    );
}

function CopyButton({ text, failed, copy }: { text: string; failed: boolean; copy: (text: string) => Promise<unknown> }) {
    const [state, setState] = useState<"" | "copied" | "failed">("");
    useEffect(() => {
        if (!state) return;
        const timer = window.setTimeout(() => setState(""), 2000);
        return () => window.clearTimeout(timer);
    }, [state]);
    const label = state === "copied" ? translate("已复制") : failed ? translate("复制错误详情") : translate("复制回复");
    return (
        <button
            type="button"
            className="reply__copy"
            aria-label={label}
            data-hint={label}
            onClick={() =>
                copy(text).then(
                    () => setState("copied"),
                    () => setState("failed"),
                )
            }
        >
            {state === "copied" ? translate("已复制") : state === "failed" ? translate("复制失败") : translate("复制")}
        </button>
    );
}
