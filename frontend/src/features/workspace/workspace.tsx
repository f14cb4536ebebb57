import type { ReactNode } from "react";
import { Group, Panel, Separator } from "react-resizable-panels";
import { layoutStore } from "../../store/local-storage";

function PanelGroup({ layoutKey, orientation, children }: { layoutKey: string; orientation: "horizontal" | "vertical"; children: ReactNode }) {
    return (
        <Group
            key={layoutKey}
            id={layoutKey}
            orientation={orientation}
            defaultLayout={layoutStore.read()[layoutKey]}
            onLayoutChanged={(layout) => layoutStore.write(layoutKey, layout)}
        >
            {children}
        </Group>
    );
}

interface WorkspaceProps {
    projectId: string;
    assistantShown: boolean;
    assistant: ReactNode;
    bin: ReactNode;
    player: ReactNode;
    timeline: ReactNode;
}

/** The panels under the top bar: the assistant beside the edit area of bin, player and timeline; sizes stored per layout key. */
export function Workspace({ projectId, assistantShown, assistant, bin, player, timeline }: WorkspaceProps) {
    return (
        <div className="workspace min-h-0 flex-1">
            <PanelGroup layoutKey={assistantShown ? "main" : "main-solo"} orientation="horizontal">
                {assistantShown && (
                    <>
                        <Panel id="assistant" key={`assistant-${projectId}`} defaultSize="26%" minSize={240} maxSize="45%">
                            {assistant}
                        </Panel>
                        <Separator className="resize-handle" />
                    </>
                )}
                <Panel id="edit" defaultSize="74%" minSize="35%">
                    <PanelGroup layoutKey="edit" orientation="vertical">
                        <Panel id="upper" defaultSize="65%" minSize="30%">
                            <PanelGroup layoutKey="bin-v2" orientation="horizontal">
                                <Panel id="bin" key={`bin-${projectId}`} defaultSize="30%" minSize={180} maxSize="60%">
                                    {bin}
                                </Panel>
                                <Separator className="resize-handle" />
                                <Panel id="player" defaultSize="62%" minSize="30%">
                                    {player}
                                </Panel>
                            </PanelGroup>
                        </Panel>
                        <Separator className="resize-handle" />
                        <Panel id="timeline" defaultSize="35%" minSize={180}>
                            {timeline}
                        </Panel>
                    </PanelGroup>
                </Panel>
            </PanelGroup>
        </div>
    );
}
