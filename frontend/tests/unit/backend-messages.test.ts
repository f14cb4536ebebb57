import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { messageTable } from "../../src/language/message-table";
import { chineseSourceTexts, type MessageExceptions, uncoveredTexts } from "../support/backend-messages";

const sourceRoot = join(__dirname, "../../../src");

const exceptions: MessageExceptions = {
    paths: [
        // The command line and the MCP server answer programs, not the page.
        "cli",
        // The native menu bar, drawn by the shell.
        "desktop/menu_model.cpp",
        // Child-process states that end in the program's own shut-down.
        "base/process.cpp",
        "base/child_exit.cpp",
        // The question put to a model about the captions; only models read it.
        "agent/caption_highlight_prompt.cpp",
    ],
    // Labels of the cover checks, shown only inside "…超出范围", whose messages have rows.
    fragments: [
        "字距",
        "行高",
        "文字旋转",
        "描边宽度",
        "投影深度",
        "副标题旋转",
        "副标题间距",
        "副标题位置",
        "装饰位置",
        "装饰大小",
        "装饰旋转",
        "文字 X",
        "文字 Y",
        "文字宽度",
        "填充不透明度",
        "阴影不透明度",
        "阴影 X",
        "阴影 Y",
        "阴影模糊",
        "超出范围",
        // Pieces by which an agent's failure is recognised, inside messages that have rows.
        "提前退出",
        "不是合法 JSON",
    ],
};

describe("backend messages", () => {
    it("every Chinese text of the C++ sources that can reach the page has a row or matches one", () => {
        const missing = uncoveredTexts(chineseSourceTexts(sourceRoot), messageTable, exceptions).map(
            ({ file, line, text }) => `src/${file}:${line}: ${JSON.stringify(text)}`,
        );
        expect(missing, `texts without a row in src/language/message-table.ts:\n${missing.join("\n")}`).toEqual([]);
    });

    it("names a new message that has no row, and accepts keys, patterns and pieces of keys", () => {
        const root = mkdtempSync(join(tmpdir(), "vantrel-messages-"));
        mkdirSync(join(root, "store"));
        writeFileSync(
            join(root, "store/example.cpp"),
            [
                'return Error("版本无效");',
                'return Error("未知操作 " + name);',
                'return Error(std::string("片段 ") + key + " 超出范围");',
                'return Error("导出失败:磁盘已满");',
                '// return Error("注释里的文字");',
                'return Error("一条新的消息\\n第二行");',
                'return Error("no Chinese here");',
            ].join("\n"),
        );
        const missing = uncoveredTexts(chineseSourceTexts(root), messageTable, { paths: [], fragments: [] });
        expect(missing).toEqual([{ file: "store/example.cpp", line: 6, text: "一条新的消息\n第二行" }]);
        expect(uncoveredTexts(chineseSourceTexts(root), messageTable, { paths: ["store"], fragments: [] })).toEqual([]);
    });
});
