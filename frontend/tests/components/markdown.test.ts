/** @vitest-environment jsdom */
import { describe, expect, it } from "vitest";
import { renderMarkdown } from "../../src/features/agent-panel/markdown";

const shown = (text: string) => {
    const box = document.createElement("div");
    box.innerHTML = renderMarkdown(text);
    return box;
};

describe("reply markdown", () => {
    it.each([
        ["<img src=x onerror=alert(1)>", "img"],
        ["<script>alert(1)</script>", "script"],
        ["<div onclick=alert(1)>x</div>", "div"],
        ["![cat](https://example.test/cat.png)", "img"],
        ['<iframe src="https://example.test"></iframe>', "iframe"],
    ])("%s is shown as text, never as an element", (text, tag) => {
        const box = shown(text);
        expect(box.querySelector(tag)).toBeNull();
        expect(box.querySelector("[onerror], [onclick], [src]")).toBeNull();
    });

    it("keeps raw HTML as its text", () => expect(shown("a <b>bold</b>").textContent?.trim()).toBe("a <b>bold</b>"));

    it.each([
        ["[doc](https://example.test/a)", "https://example.test/a"],
        ["[mail](mailto:a@example.test)", "mailto:a@example.test"],
        ["[bad](javascript:alert(1))", null],
        ["[file](file:///etc/passwd)", null],
    ])("%s links to %s", (text, href) => expect(shown(text).querySelector("a")?.getAttribute("href") ?? null).toBe(href));

    it("renders Markdown's own formatting", () => {
        const box = shown("**bold** and `code`\n\n- one\n- two");
        expect(box.querySelector("strong")?.textContent).toBe("bold");
        expect(box.querySelector("code")?.textContent).toBe("code");
        expect(box.querySelectorAll("li")).toHaveLength(2);
    });
});
