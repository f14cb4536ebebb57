// The composer toolbar's agent controls: the model pill with its picker,
// the execution mode and, when switched on, the skill picker.
import { useCurrentProject, useAgentSetup } from "../../store/selectors";
import type { AgentSetupController } from "./agent-setup-controller";
import { ExecutionMode } from "./execution-mode";
import { ModelPill } from "./model-pill";
import { SkillsPicker, type ChosenSkill } from "./skills-picker";
import "./agent-picker.css";

interface AgentToolbarProps {
    controller: AgentSetupController;
    skill?: ChosenSkill;
    onSkillChange?: (skill: ChosenSkill | undefined) => void;
}

export function AgentToolbar({ controller, skill, onSkillChange = () => undefined }: AgentToolbarProps) {
    const { selectedAgent } = useAgentSetup();
    const project = useCurrentProject();
    return (
        <div className="agent-toolbar">
            <ModelPill controller={controller} />
            <ExecutionMode controller={controller} />
            <SkillsPicker agent={selectedAgent} projectId={project?.id ?? ""} chosen={skill} onChoose={onSkillChange} />
        </div>
    );
}
