// The frame's commands as the screens reach them.
import { createContext, useContext } from "react";
import type { FrameCommands } from "./frame-commands";

export const CommandsContext = createContext<FrameCommands | undefined>(undefined);

export function useCommands(): FrameCommands {
    const commands = useContext(CommandsContext);
    if (!commands) throw new Error("useCommands outside the frame");
    return commands;
}
