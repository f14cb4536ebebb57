// The picker of the agent and its options: one narrow column of agents, or
// two when the agent's options (or the built-in agent's state) are shown.
import { translate, translateMessage } from "../../language/language";
import { shownOptions } from "../../model/agent-config";
import { useAgentSetup } from "../../store/selectors";
import { AgentColumn } from "./agent-column";
import type { AgentSetupController } from "./agent-setup-controller";
import { BuiltinColumn } from "./builtin-column";
import { OptionsPanel } from "./options-panel";

interface AgentPickerProps {
    controller: AgentSetupController;
    onOpenGuide: () => void;
    onLogin: () => void;
}

export function AgentPicker({ controller, onOpenGuide, onLogin }: AgentPickerProps) {
    const { selectedAgent, options, optionsLoading, configError, changing } = useAgentSetup();
    const shown = shownOptions(selectedAgent, options[selectedAgent] ?? []);
    const builtin = selectedAgent === "viz";
    const wide = builtin || shown.length > 0 || optionsLoading;
    const choose = (configId: string, value: string) => void controller.chooseOption(configId, value);
    let settings = null;
    if (builtin) settings = <BuiltinColumn disabled={changing} onChoose={choose} onLogin={onLogin} />;
    else if (shown.length > 0 || optionsLoading)
        settings = (
            <div className="agent-picker__column agent-picker__column--settings">
                {shown.length > 0 ? (
                    <OptionsPanel agent={selectedAgent} options={shown} disabled={changing} onChoose={choose} />
                ) : (
                    <>
                        <h3 className="menu-heading">{translate("模型")}</h3>
                        <p className="agent-picker__line">{translate("正在读取配置…")}</p>
                    </>
                )}
            </div>
        );
    return (
        <div className={wide ? "agent-picker agent-picker--wide" : "agent-picker"} data-wide={wide}>
            <div className="agent-picker__columns">
                <AgentColumn onSelect={controller.selectAgent} onRedetect={() => void controller.redetect()} onOpenGuide={onOpenGuide} />
                {settings}
            </div>
            {configError && (
                <p className="agent-picker__error" role="alert">
                    {translate("无法读取或更新 Agent 配置：")}
                    {translateMessage(configError)}
                </p>
            )}
        </div>
    );
}
