// The guide "Connect more agents": how an outside agent gets to use the
// command line on the same project, with the text to hand it.
import { useState } from "react";
import { pageBridge } from "../../bridge/bridge";
import { interfaceLocale, translate } from "../../language/language";
import { CloseButton } from "../../ui/close-button";
import { Dialog } from "../../ui/dialog";
import { guideAgents, guideIcon } from "./agent-catalogue";
import { guideCopyText } from "./guide-text";

/** The maker's website; its page "cli" is the full guide. */
export const makerWebsite = "https://vantrel.test";

const steps = [
    "安装 Vantrel 0.10.15 或更新的兼容客户端，CLI 程序已包含在内。",
    "复制下方 Skill 与安装指令，发送给你的 Agent，注册 vantrel 命令入口并安装 Skill。",
    "验证完成后，指定要编辑的项目；在 Vantrel 中查看和继续修改结果。",
];

type CopyState = "idle" | "copied" | "failed";

export function AgentGuide({ onClose }: { onClose: () => void }) {
    const [chosen, setChosen] = useState<string>(guideAgents[0].id);
    const [copy, setCopy] = useState<CopyState>("idle");
    const agent = guideAgents.find((candidate) => candidate.id === chosen) ?? guideAgents[0];
    const text = guideCopyText(translate(agent.name));
    const bridge = pageBridge();

    const copyText = async () => {
        try {
            if (!bridge) throw new Error("no bridge");
            await bridge.copy(text);
            setCopy("copied");
        } catch {
            setCopy("failed");
        }
    };
    const openFullGuide = () => void bridge?.openUrl(`${makerWebsite}/${interfaceLocale() === "zh" ? "zh/cli" : "cli"}`).catch(() => undefined);

    return (
        <Dialog title={translate("接入更多 Agent")} onClose={onClose}>
            <div className="agent-guide">
                <header className="agent-guide__header">
                    <h2 className="agent-guide__title">{translate("接入更多 Agent")}</h2>
                    <CloseButton title="关闭" onClick={onClose} />
                </header>
                <p className="agent-guide__lead">{translate("让你的 Agent 使用 Vantrel，编辑同一个项目。")}</p>
                <div className="agent-guide__agents" role="radiogroup" aria-label={translate("选择外部 Agent")}>
                    {guideAgents.map((candidate) => (
                        <button
                            key={candidate.id}
                            type="button"
                            role="radio"
                            aria-checked={candidate.id === chosen}
                            className="agent-guide__agent"
                            onClick={() => {
                                setChosen(candidate.id);
                                setCopy("idle");
                            }}
                        >
                            <img src={guideIcon(candidate.id)} width={28} height={28} alt="" />
                            <span>{translate(candidate.name)}</span>
                        </button>
                    ))}
                </div>
                <p className="agent-guide__note">
                    {translate("需要 Agent 能执行本机命令、访问项目和素材。纯网页聊天需要连接桥梁；各 Agent 的可用能力以其当前版本为准。")}
                </p>
                <ol className="agent-guide__steps">
                    {steps.map((step) => (
                        <li key={step}>{translate(step)}</li>
                    ))}
                </ol>
                <details className="agent-guide__text">
                    <summary>{translate("查看 Skill 与安装指令")}</summary>
                    <pre>{text}</pre>
                </details>
                <div className="agent-guide__actions">
                    <button type="button" className="primary" onClick={() => void copyText()}>
                        {translate(copy === "copied" ? "已复制" : "复制 Skill 与安装指令")}
                    </button>
                    <button type="button" className="secondary" onClick={openFullGuide}>
                        {translate("完整接入指南")}
                    </button>
                </div>
                {copy === "failed" && (
                    <p className="agent-guide__error" role="alert">
                        {translate("复制失败，请重试")}
                    </p>
                )}
            </div>
        </Dialog>
    );
}
