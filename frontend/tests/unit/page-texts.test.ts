import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { failurePrefix } from "../../src/failures/failure-text";
import { messageTable } from "../../src/language/message-table";
import { pageTexts, type PageText, type PageTexts } from "../support/page-texts";

const keys = new Set(messageTable.map(([key]) => key));
const place = ({ file, line, text }: PageText) => `${file}:${line}: ${JSON.stringify(text)}`;

let texts: PageTexts;
// The whole page goes through the type checker once.
beforeAll(() => {
    texts = pageTexts(join(__dirname, "../.."));
}, 180_000);

describe("the page's texts", () => {
    it("every text the page passes to translate has a row", () => {
        const missing = texts.translated.filter(({ text }) => !keys.has(text)).map(place);
        expect(missing, `texts without a row in src/language/message-table.ts:\n${missing.join("\n")}`).toEqual([]);
    });

    it("every failure the page words as a label, 失败： and a message has a row for its prefix", () => {
        const missing = texts.failureLabels.filter(({ text }) => !keys.has(failurePrefix(text))).map(place);
        expect(missing, `failure prefixes without a row in src/language/message-table.ts:\n${missing.join("\n")}`).toEqual([]);
    });

    it("reads literals, both sides of a conditional, tables kept as their texts and typed labels", () => {
        const found = (list: PageText[], file: string) => list.filter((text) => text.file === file).map(({ text }) => text);
        expect(found(texts.translated, "src/features/media-bin/media-bin.tsx")).toEqual(expect.arrayContaining(["我的素材", "资源库", "文字稿", "素材"]));
        expect(found(texts.translated, "src/features/transcript/transcript-panel.tsx")).toEqual(expect.arrayContaining(["正在画重点", "自动画重点"]));
        expect(found(texts.failureLabels, "src/store/timed-rules.ts").sort()).toEqual(["动画渲染", "导出", "转录"]);
    });
});
