// The root screen: the interface language told to the backend, the
// development notice without the shell, else the store connected to the
// backend and the frame with the commands and flows the screens reach.
import { useEffect, useMemo, type ReactNode } from "react";
import { pageBridge, type Bridge } from "../bridge/bridge";
import { CommandsContext } from "../commands/commands-context";
import { FlowsContext } from "../commands/flows-context";
import { createFrameCommands, type FrameCommands } from "../commands/frame-commands";
import { GenerationContext } from "../features/generation/generation-context";
import { useGenerationServices } from "../features/generation/use-generation-services";
import { DevServerNotice } from "../features/start-up/dev-server-notice";
import { useInterfaceLocale } from "../language/language";
import { createAccountFlow } from "../store/account-sync";
import { connectBackend } from "../store/backend-sync";
import { updateFlowFor } from "../store/update-sync";
import { startTimedRules } from "../store/timed-rules";
import { Frame } from "./frame";

/** The frame's commands as test pages drive them. */
export type FrameHandlers = FrameCommands;

interface AppRootProps {
    /** Receives the frame's commands once; test pages drive the frame through them. */
    onHandlers?: (handlers: FrameHandlers) => void;
    /** What the assistant panel shows in place of its own content (test pages). */
    assistant?: ReactNode;
}

export function AppRoot({ onHandlers, assistant }: AppRootProps = {}) {
    const bridge = pageBridge();
    const locale = useInterfaceLocale();

    useEffect(() => {
        document.documentElement.lang = locale;
        bridge?.setInterfaceLanguage(locale).catch(() => undefined);
    }, [bridge, locale]);

    if (!bridge) return <DevServerNotice />;
    return <ConnectedFrame bridge={bridge} onHandlers={onHandlers} assistant={assistant} />;
}

function ConnectedFrame({ bridge, onHandlers, assistant }: AppRootProps & { bridge: Bridge }) {
    const commands = useMemo(() => createFrameCommands(bridge), [bridge]);
    const flows = useMemo(() => ({ account: createAccountFlow(bridge), updates: updateFlowFor(bridge) }), [bridge]);
    const generation = useGenerationServices(bridge);
    useEffect(() => {
        const stopRules = startTimedRules();
        const disconnect = connectBackend(bridge, commands.importDroppedPaths);
        const stopAccount = flows.account.connect();
        const stopUpdates = flows.updates?.connect();
        return () => {
            stopUpdates?.();
            stopAccount();
            disconnect();
            stopRules();
        };
    }, [bridge, commands, flows]);
    useEffect(() => onHandlers?.(commands), [commands, onHandlers]);
    return (
        <CommandsContext.Provider value={commands}>
            <FlowsContext.Provider value={flows}>
                <GenerationContext.Provider value={generation}>
                    <Frame bridge={bridge} assistant={assistant} />
                </GenerationContext.Provider>
            </FlowsContext.Provider>
        </CommandsContext.Provider>
    );
}
