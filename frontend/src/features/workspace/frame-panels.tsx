import { AgentPanel } from "../agent-panel/agent-panel";
import type { ReactNode } from "react";
import { useCurrentProject, usePanels } from "../../store/selectors";
import { Panel } from "../../ui/panel";
import { MediaBin } from "../media-bin/media-bin";
import { Player } from "../player/player";
import { TimelinePanel } from "../timeline/timeline-panel";
import { Workspace } from "./workspace";
import "./workspace.css";

/** The workspace with the frame's four panels, the screens' places. */
export function FramePanels({ assistant }: { assistant?: ReactNode }) {
    const project = useCurrentProject();
    const { assistantShown } = usePanels();
    return (
        <Workspace
            projectId={project?.id ?? ""}
            assistantShown={assistantShown}
            assistant={<Panel name="assistant">{assistant ?? <AgentPanel />}</Panel>}
            bin={
                <Panel name="bin">
                    <MediaBin />
                </Panel>
            }
            player={
                <Panel name="player">
                    <Player key={project?.id ?? ""} />
                </Panel>
            }
            timeline={
                <Panel name="timeline" mode="pro">
                    <TimelinePanel />
                </Panel>
            }
        />
    );
}
