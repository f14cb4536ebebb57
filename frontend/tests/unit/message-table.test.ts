import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { messageTable, taglineKey } from "../../src/language/message-table";

// The 983 Chinese texts the table must hold, in order (the tagline, whose wording is ours, besides).
const listedKeys: string[] = JSON.parse(readFileSync(join(__dirname, "../fixtures/message-keys.json"), "utf8"));
const listedRows = messageTable.slice(0, 984);

const hasChinese = (text: string) => /[\u3400-\u9fff]/.test(text);
const placeholders = (text: string) => [...text.matchAll(/\{\d+\}/g)].map((match) => match[0]).sort();

// English rows the screens and messages are quoted with.
const quotedRows: [string, string][] = [
    ["关闭提示", "Dismiss notification"],
    ["项目助手", "Project assistant"],
    ["准备中", "Preparing"],
    ["已停止。已经执行的修改仍保留在项目中。", "Stopped. Changes already made remain in the project."],
    ["正在继续", "Resuming"],
    ["正在处理请求", "Processing your request"],
    ["正在等待回复", "Waiting for a reply"],
    ["继续发送", "Resume sending"],
    ["应用到剪辑", "Apply edits"],
    ["登录请求已过期，请重新登录", "Your sign-in request expired. Please sign in again."],
    ["登录", "Sign in"],
    ["设置", "Settings"],
    ["新版 v{0} 已下载，可在方便时安装。", "Version {0} is downloaded. Install when convenient."],
    ["软件更新", "Software update"],
    ["界面语言", "Interface language"],
    ["重新检测本地 Agent", "Detect local agents again"],
    ["尚未就绪", "Not ready"],
    ["接入更多 Agent", "Connect more agents"],
    ["选择模型后显示", "Available after choosing a model"],
    ["关于 {0}", "About {0}"],
    ["未知操作 {0}", "Unknown operation {0}"],
    ["缺少字段 {0}", "Missing field {0}"],
    ["版本无效", "Invalid revision"],
    ["项目已被其他操作更新，请刷新后重试", "Another operation updated the project. Refresh and try again."],
    ["项目正在被其他操作使用，请稍后重试", "The project is in use by another operation. Try again shortly."],
    ["上次任务被中断，请重试", "The previous task was interrupted. Try again."],
    ["{0} 执行失败: {1}", "{0} failed: {1}"],
    ["导出失败:{0}", "Export failed: {0}"],
    ["当前项目为 v{0}，上次导出为 v{1}", "Current project: v{0}; previous export: v{1}"],
    ["{0} 分 {1} 秒", "{0} min {1} s"],
    ["未命名项目", "Untitled project"],
];

describe("messageTable", () => {
    it("holds the listed texts in their order, with the tagline, and then this build's own backend messages", () => {
        expect(listedKeys).toHaveLength(983);
        expect(listedRows.map(([key]) => key).filter((key) => key !== taglineKey)).toEqual(listedKeys);
        expect(listedRows.filter(([key]) => key === taglineKey)).toHaveLength(1);
        for (const [key] of messageTable.slice(984)) expect(hasChinese(key), key).toBe(true);
    });

    it("has unique keys and an English text for each, with the key's placeholders", () => {
        const keys = messageTable.map(([key]) => key);
        expect(new Set(keys).size).toBe(keys.length);
        for (const [key, english] of messageTable) {
            expect(english.trim(), key).not.toBe("");
            expect(placeholders(english), key).toEqual(placeholders(key));
        }
    });

    it("has 66 pattern keys among the listed rows and two keys without a Chinese character", () => {
        expect(listedRows.filter(([key]) => hasChinese(key) && key.includes("{0}"))).toHaveLength(66);
        expect(listedRows.filter(([key]) => !hasChinese(key)).map(([key]) => key)).toEqual(["、", "MG"]);
    });

    it.each(quotedRows)("uses the quoted English of %j", (key, english) => {
        expect(messageTable.find(([row]) => row === key)?.[1]).toBe(english);
    });
});
