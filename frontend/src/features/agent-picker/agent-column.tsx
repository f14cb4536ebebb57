// The picker's first column: the agents to choose from, the re-detect
// button and the way to the guide for further agents.
import { translate } from "../../language/language";
import { agentIds, isAgentAvailable, type AgentId } from "../../model/agent-config";
import { useAgentSetup } from "../../store/selectors";
import { agentLabel, guideAgents, guideIcon } from "./agent-catalogue";
import { AgentMark } from "./agent-marks";
import { ChoiceList } from "./choice-list";

interface AgentColumnProps {
    onSelect: (agent: AgentId) => void;
    onRedetect: () => void;
    onOpenGuide: () => void;
}

export function AgentColumn({ onSelect, onRedetect, onOpenGuide }: AgentColumnProps) {
    const { catalogue, detecting, selectedAgent } = useAgentSetup();
    const redetect = translate("重新检测本地 Agent");
    const choices = agentIds.map((agent) => ({
        value: agent,
        name: agentLabel(agent),
        lead: <AgentMark agent={agent} size={20} />,
        tag: catalogue && !isAgentAvailable(catalogue, agent) ? translate("尚未就绪") : undefined,
    }));
    return (
        <div className="agent-picker__column agent-picker__column--agents">
            <div className="menu-heading menu-heading--with-action">
                <span>Agent</span>
                <button type="button" className="icon-button" data-hint={redetect} aria-label={redetect} disabled={detecting} onClick={onRedetect}>
                    <span className={detecting ? "redetect-icon redetect-icon--spinning" : "redetect-icon"} aria-hidden="true">
                        ↻
                    </span>
                </button>
            </div>
            <ChoiceList label="Agent" choices={choices} current={selectedAgent} onChoose={(agent) => onSelect(agent as AgentId)} />
            <hr className="menu-separator" />
            <button type="button" role="menuitem" className="guide-entry" onClick={onOpenGuide}>
                <span>{translate("接入更多 Agent")}</span>
                <span className="guide-entry__icons" aria-hidden="true">
                    {guideAgents.map((agent) => (
                        <img key={agent.id} src={guideIcon(agent.id)} width={14} height={14} alt="" />
                    ))}
                </span>
            </button>
        </div>
    );
}
