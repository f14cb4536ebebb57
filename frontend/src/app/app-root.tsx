// The root screen: the interface language told to the backend, the
// development notice without the shell, else the store connected to the
// backend and the frame with the commands and flows the screens reach.
import { useEffect, useMemo } from "react";
import { pageBridge, type Bridge } from "../bridge/bridge";
import { CommandsContext } from "../commands/commands-context";
import { FlowsContext } from "../commands/flows-context";
import { createFrameCommands, type FrameCommands } from "../commands/frame-commands";
import { DevServerNotice } from "../features/start-up/dev-server-notice";
import { useInterfaceLocale } from "../language/language";
import { createAccountFlow } from "../store/account-sync";
import { connectBackend } from "../store/backend-sync";
import { updateFlowFor } from "../store/update-sync";
import { startTimedRules } from "../store/timed-rules";
import { Frame } from "./frame";

/** The frame's commands as test pages drive them. */
export type FrameHandlers = FrameCommands;

/** `onHandlers` receives the frame's commands once; test pages drive the frame through them. */
export function AppRoot({ onHandlers }: { onHandlers?: (handlers: FrameHandlers) => void } = {}) {
    const bridge = pageBridge();
    const locale = useInterfaceLocale();

    useEffect(() => {
        document.documentElement.lang = locale;
        bridge?.setInterfaceLanguage(locale).catch(() => undefined);
    }, [bridge, locale]);

    if (!bridge) return <DevServerNotice />;
    return <ConnectedFrame bridge={bridge} onHandlers={onHandlers} />;
}

function ConnectedFrame({ bridge, onHandlers }: { bridge: Bridge; onHandlers?: (handlers: FrameHandlers) => void }) {
    const commands = useMemo(() => createFrameCommands(bridge), [bridge]);
    const flows = useMemo(() => ({ account: createAccountFlow(bridge), updates: updateFlowFor(bridge) }), [bridge]);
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
                <Frame bridge={bridge} />
            </FlowsContext.Provider>
        </CommandsContext.Provider>
    );
}
