import { readFileSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { commandLabel, toolLabel, toolLabels } from "../../src/agent/activity-labels";
import { setInterfaceLocale } from "../../src/language/language";
import { messageTable } from "../../src/language/message-table";

beforeAll(() => setInterfaceLocale("zh"));

describe("commandLabel", () => {
    it.each([
        ["cat src/main.ts", "读取 main.ts"],
        ["cat ./abcdefghijklmnopqrstuvwxyz1.txt", "读取 abcdefghijklmnopqrstuvwxy…"],
        ["cat ./abcdefghijklmnopqrstuvwx.txt", "读取 abcdefghijklmnopqrstuvwx.txt"],
        ["cat a.txt b.txt", "读取文件"],
        ["head -n 20 notes.md", "读取文件"],
        ["cat ~/.codex/skills/transcription/SKILL.md", "读取转写工作流"],
        ["cat '/opt/skills/vantrel-Image_Gen/skill.md'", "读取图像生成工作流"],
        ["cat /tmp/other/SKILL.md", "读取技能说明"],
        ["sed -i 's/a/b/' notes.md", "修改文件"],
        ["sed -n 1,20p SKILL.md", "读取技能说明"],
        ["cat a.txt && rm a.txt", undefined],
        ["cat a.txt | head", undefined],
        ["cat a.txt\nls", undefined],
        ["ls -la", "查看文件列表"],
        ["find . -name '*.mp3' -o -name '*.wav'", "查找本机音频"],
        ["find ~ -name '*.mov' -o -name '*.PNG'", "查找本机媒体文件"],
        ["find . -type f", "查找本机文件"],
        ["find . -name '*.tmp' -delete", undefined],
        ["rg --files -g '*.jpg'", "查找本机图片"],
        ["rg TODO src", "搜索文件内容"],
        ["grep -r x .", "搜索文件内容"],
        ["ffprobe -v error clip.mp4", "检查媒体信息"],
        ["ffmpeg -i a.wav -af loudnorm -f null -", "检测音频响度"],
        ["ffmpeg -i a.wav -af loudnorm=I=-16 out.wav", "调整音频响度"],
        ["ffmpeg -i a.wav -af volumedetect -f null /dev/null", "检测音频响度"],
        ["ffmpeg -i a.wav -i b.wav -filter_complex amix=inputs=2 out.wav", "混合音轨"],
        ["ffmpeg -i a.wav -af afade=t=out:st=5:d=1 out.wav", "设置音频淡入淡出"],
        ["ffmpeg -i a.mp4 b.mov", "处理媒体文件"],
        ["curl -I https://example.test/a.mp4", "检查下载链接"],
        ["curl -L -o a.mp4 https://example.test/a.mp4", "下载文件"],
        ["curl -o out.json -XPOST https://example.test/api", "请求网络资源"],
        ["curl https://example.test/api", "请求网络资源"],
        ["python3 make.py", "运行 Python 脚本"],
        ["/usr/bin/node build.mjs", "运行 JavaScript 脚本"],
        ["mkdir -p out", "创建文件夹"],
        ["cp a b", "复制文件"],
        ["mv a b", "移动文件"],
        ["pwd", "查看工作目录"],
        ["git status", undefined],
        ['bash -lc "ls"', "查看文件列表"],
        ["/bin/zsh -c 'cat notes.txt'", "读取 notes.txt"],
        ["sh -c \"bash -c 'sh -c pwd'\"", undefined],
        ["sh -c \"bash -c 'pwd'\"", "查看工作目录"],
        ["'ls -la'", "查看文件列表"],
        ['bash -lc "ls && pwd"', undefined],
    ])("%j is %j", (command, expected) => {
        expect(commandLabel(command)).toBe(expected);
    });
});

describe("toolLabel", () => {
    it.each([
        ["the table's label", [undefined, "list_projects"], "列出项目"],
        ["a name after a server prefix", [undefined, "mcp__vantrel__import_video"], "导入视频"],
        ["a name after a dot", [undefined, "functions.Web-Search"], "搜索网页"],
        ["the title when the name is unknown", ["Read", "unknown_tool"], "读取文件"],
        ["a generic label yields to the command's", [undefined, "read_file", undefined, "cat ./notes/plan.md"], "读取 plan.md"],
        ["a generic label stays without a command label", [undefined, "bash", undefined, "git status"], "运行命令"],
        ["a precise label does not yield", [undefined, "generate_captions", undefined, "cat a.txt"], "生成字幕"],
        ["the command when nothing matches", ["Run it", "mystery", undefined, "ls"], "查看文件列表"],
        ["the title as a command", ["ffprobe clip.mp4"], "检查媒体信息"],
        ["a web search title", ["web_search: cats"], "搜索网页"],
        ["a web search title with a space", ["Web Search: cats"], "搜索网页"],
        ["a guardian review title", ["guardian-review: rm"], "操作安全审核"],
        ["a command word in the title", ["$ /usr/bin/git log"], "运行命令"],
        ["a quoted command word", ['"npm run build"'], "运行命令"],
        ["a Chinese title", ["整理素材"], "整理素材"],
        ["the kind", ["Something", undefined, "fetch"], "获取内容"],
        ["nothing at all", [], "执行工具"],
        ["an unknown kind", ["Something", undefined, "dance"], "执行工具"],
    ] as [string, (string | undefined)[], string][])("%s", (_, args, expected) => {
        const [title, name, kind, command] = args;
        expect(toolLabel(title, name, kind, command)).toBe(expected);
    });

    it("has a row for each of the 104 tool names", () => {
        expect(Object.keys(toolLabels)).toHaveLength(104);
    });
});

// The backend's own catalogue, as its tests hold it: a tool added there without
// a row here would be shown by its title.
const catalogueNames: string[] = JSON.parse(readFileSync(join(__dirname, "../../../tests/tools/golden/tool_catalog.json"), "utf8")).map(
    ({ name }: { name: string }) => name,
);

describe("every tool of the backend's catalogue", () => {
    it("is read from the golden catalogue", () => {
        expect(catalogueNames).toEqual(expect.arrayContaining(["list_projects", "set_timeline", "start_export"]));
    });

    it("has a label of its own", () => {
        const unlabelled = catalogueNames.filter((name) => !Object.hasOwn(toolLabels, name));
        expect(unlabelled, `tools without a row in src/agent/activity-labels.ts: ${unlabelled.join(", ")}`).toEqual([]);
    });

    it("has its label translated", () => {
        const keys = new Set(messageTable.map(([key]) => key));
        const untranslated = catalogueNames.filter((name) => Object.hasOwn(toolLabels, name) && !keys.has(toolLabels[name]!));
        expect(untranslated, `tools whose label has no row in src/language/message-table.ts: ${untranslated.join(", ")}`).toEqual([]);
    });
});
