// A reply's text block: sanitised Markdown whose links open in the system
// browser through the bridge, never in the page.
import { useMemo, type MouseEvent } from "react";
import { isOpenableUrl, renderMarkdown } from "./markdown";

export function MarkdownText({ text, openUrl }: { text: string; openUrl: (url: string) => void }) {
    const html = useMemo(() => renderMarkdown(text), [text]);
    const onClick = (event: MouseEvent<HTMLDivElement>) => {
        const link = (event.target as HTMLElement).closest("a");
        if (!link) return;
        event.preventDefault();
        const href = link.getAttribute("href") ?? "";
        if (isOpenableUrl(href)) openUrl(href);
    };
    // The HTML comes from renderMarkdown: raw HTML escaped, then sanitised.
    return <div className="reply-text" onClick={onClick} dangerouslySetInnerHTML={{ __html: html }} />;
}
