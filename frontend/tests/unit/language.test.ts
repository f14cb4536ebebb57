import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

// The language module reads local storage when it loads: give it a page's window first.
const stored = new Map<string, string>();
const storageWrites: [string, string][] = [];
vi.stubGlobal("window", {
    localStorage: {
        getItem: (key: string) => stored.get(key) ?? null,
        setItem: (key: string, value: string) => {
            storageWrites.push([key, value]);
            stored.set(key, value);
        },
    },
    addEventListener: () => {},
});

let language: typeof import("../../src/language/language");
beforeAll(async () => {
    language = await import("../../src/language/language");
});

describe("resolveLocale", () => {
    it.each([
        ["en", ["zh-CN"], "en"],
        ["zh", ["en-US"], "zh"],
        ["fr", ["zh-TW", "en"], "zh"],
        ["ZH", ["en-GB"], "en"],
        ["", ["zh"], "zh"],
        [null, ["ZH-hans"], "zh"],
        [null, ["en-US", "zh-CN"], "en"],
        [null, [], "en"],
        [undefined, undefined, "en"],
    ] as const)("stored %j with browser languages %j gives %s", (storedValue, languages, expected) => {
        expect(language.resolveLocale(storedValue, languages)).toBe(expected);
    });
});

describe("translate", () => {
    beforeEach(() => language.setInterfaceLocale("en"));

    it.each([
        ["en", "正在打开项目…", {}, "Opening project…"],
        ["en", "这段文字没有对应的行", {}, "这段文字没有对应的行"],
        ["en", "关于 {0}", { 0: "vantrel" }, "About vantrel"],
        ["zh", "关于 {0}", { 0: "vantrel" }, "关于 vantrel"],
        ["en", "当前项目为 v{0}，上次导出为 v{1}", { 0: 7 }, "Current project: v7; previous export: v{1}"],
        ["zh", "{0} 分 {1} 秒", { 0: 2, 1: 5, 2: "x" }, "2 分 5 秒"],
        ["en", "{0} 分 {1} 秒", { 1: 5 }, "{0} min 5 s"],
    ] as const)("in %s, %s with %j is %s", (locale, text, params, expected) => {
        language.setInterfaceLocale(locale);
        expect(language.translate(text, params)).toBe(expected);
    });
});

describe("translateMessage", () => {
    beforeEach(() => language.setInterfaceLocale("en"));

    it.each([
        ["版本无效", "Invalid revision"],
        ["Error: 版本无效", "Error: Invalid revision"],
        ["未知操作 frobnicate", "Unknown operation frobnicate"],
        ["Error: 未知操作 a b", "Error: Unknown operation a b"],
        ["ffmpeg 执行失败: 第一行\n第二行", "ffmpeg failed: 第一行\n第二行"],
        ["导出失败:磁盘已满", "Export failed: 磁盘已满"],
        ["当前项目为 v3，上次导出为 v2", "Current project: v3; previous export: v2"],
        ["一个没有对应行的消息", "一个没有对应行的消息"],
        ["Error: 一个没有对应行的消息", "Error: 一个没有对应行的消息"],
        ["Unknown failure", "Unknown failure"],
        ["缺少字段 ", "Missing field "],
    ])("%j is %j", (message, expected) => {
        expect(language.translateMessage(message)).toBe(expected);
    });

    it("keeps the matched pieces untranslated, each placeholder matching as little as it can", () => {
        expect(language.translateMessage("从项目移除「采访.mp4」，并移除时间轴中引用它的 2 个片段？原始文件保留，可使用撤销恢复。")).toBe(
            "Remove “采访.mp4” from the project，并移除时间轴中引用它的 2 个片段? The original file is kept; Undo restores it.",
        );
        expect(language.translateMessage("a 执行失败: b 执行失败: c")).toBe("a failed: b 执行失败: c");
    });

    it("leaves every message as it is in the Chinese interface", () => {
        language.setInterfaceLocale("zh");
        for (const message of ["版本无效", "Error: 版本无效", "未知操作 x", "Unknown failure"]) expect(language.translateMessage(message)).toBe(message);
    });
});

describe("setInterfaceLocale", () => {
    it("stores a choice, tells subscribers only of a change, and ignores other values", () => {
        language.setInterfaceLocale("en");
        const told: string[] = [];
        const unsubscribe = language.subscribeToInterfaceLocale(() => told.push(language.interfaceLocale()));
        storageWrites.length = 0;

        language.setInterfaceLocale("en");
        language.setInterfaceLocale("zh");
        language.setInterfaceLocale("fr");
        language.setInterfaceLocale("zh");
        unsubscribe();
        language.setInterfaceLocale("en");

        expect(storageWrites).toEqual([
            ["vantrel.locale", "en"],
            ["vantrel.locale", "zh"],
            ["vantrel.locale", "zh"],
            ["vantrel.locale", "en"],
        ]);
        expect(told).toEqual(["zh"]);
        expect(language.interfaceLocale()).toBe("en");
    });
});
