import { AgentPanel } from "../agent-panel/agent-panel";
import { useCurrentProject, usePanels } from "../../store/selectors";
import { Panel } from "../../ui/panel";
import { Workspace } from "./workspace";
import "./workspace.css";

/** The workspace with the frame's four panels, the screens' places. */
export function FramePanels() {
    const project = useCurrentProject();
    const { assistantShown } = usePanels();
    return (
        <Workspace
            projectId={project?.id ?? ""}
            assistantShown={assistantShown}
            assistant={
                <Panel name="assistant">
                    <AgentPanel />
                </Panel>
            }
            bin={<Panel name="bin" />}
            player={<Panel name="player" />}
            timeline={<Panel name="timeline" mode="pro" />}
        />
    );
}
