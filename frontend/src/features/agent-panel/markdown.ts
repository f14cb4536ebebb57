// An agent's reply text as safe HTML: Markdown with raw HTML shown as text,
// images shown by their description (nothing is fetched), and the result
// sanitised to a short list of tags. Links are kept for the panel to open
// through the system browser; it never navigates.
import DOMPurify from "dompurify";
import { Marked, type Tokens } from "marked";

const escapeHtml = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

const markdown = new Marked({
    gfm: true,
    breaks: true,
    async: false,
    renderer: {
        html: ({ text }: Tokens.HTML | Tokens.Tag) => escapeHtml(text),
        image: ({ text }: Tokens.Image) => escapeHtml(text),
    },
});

const allowedTags = ["a", "p", "br", "strong", "em", "del", "code", "pre", "blockquote", "ul", "ol", "li", "h1", "h2", "h3", "h4", "h5", "h6", "hr"];
const tableTags = ["table", "thead", "tbody", "tr", "th", "td", "input"];

/** A link the panel may hand to the browser. */
export const isOpenableUrl = (href: string) => /^(?:https?:|mailto:)/i.test(href);

export function renderMarkdown(text: string): string {
    const html = markdown.parse(text) as string;
    return DOMPurify.sanitize(html, {
        ALLOWED_TAGS: [...allowedTags, ...tableTags],
        ALLOWED_ATTR: ["href", "title", "type", "checked", "disabled", "align"],
        ALLOWED_URI_REGEXP: /^(?:https?:|mailto:)/i,
    });
}
