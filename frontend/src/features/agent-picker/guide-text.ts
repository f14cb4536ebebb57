// The text the guide copies for an outside agent: the install instruction
// in the interface language, naming the agent, then the skill document.
import { translate } from "../../language/language";
import { cliSkillDocument } from "./skill-document";

const installInstruction =
    "请帮我为 {0} 接入 Vantrel CLI。先检查你能否执行本机命令并读取本地文件；如果不能，请说明需要本地执行工具或连接桥梁。Vantrel 0.10.15 客户端已经包含 CLI，无需另行下载引擎。macOS 运行时通常在 /Applications/vantrel.app/Contents/MacOS/vantrel，Windows 为安装目录中的 vantrel.exe。找到实际运行时，执行 --version --json 并确认 apiVersion 为 1。如果 vantrel 命令尚不可用，执行该运行时的 install 命令注册启动器；默认目录为 ~/.local/bin。不要覆盖其他同名程序，也不要自动修改 shell 配置；PATH 尚未包含此目录时，先使用启动器绝对路径。请把随客户端提供的完整 vantrel-cli Skill 文件夹（含 references）复制到你支持的技能目录，不支持技能发现时按以下指南执行。最后验证 vantrel --help 和 project list，报告安装位置；不要自动选择项目、修改素材或发起付费生成。";

export const linuxPlaceSentence = "Linux 运行时是已安装的 vantrel 程序，或 vantrel install 在 ~/.local/bin 写入的启动器。";

/** `sentence` placed right after the sentence that names the Windows place, else at the end. */
export function withSentenceAfterWindowsPlace(instruction: string, sentence: string): string {
    const windows = instruction.indexOf("vantrel.exe");
    const end = windows < 0 ? -1 : instruction.slice(windows).search(/。|\.(?=\s|$)/);
    if (end < 0) return `${instruction} ${sentence}`;
    const cut = windows + end + 1;
    const space = instruction[cut - 1] === "。" ? "" : " ";
    return `${instruction.slice(0, cut)}${space}${sentence}${instruction.slice(cut)}`;
}

/** The install instruction for `agentName`, in the interface language, with the Linux place. */
export function installInstructionFor(agentName: string): string {
    return withSentenceAfterWindowsPlace(translate(installInstruction, { 0: agentName }), translate(linuxPlaceSentence));
}

/** What the guide's copy button hands to the clipboard. */
export function guideCopyText(agentName: string): string {
    return `${installInstructionFor(agentName)}\n\n${cliSkillDocument}`;
}
