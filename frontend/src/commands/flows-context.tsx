// The account and update flows as the screens reach them; the update flow
// is absent when the bridge cannot check for updates.
import { createContext, useContext } from "react";
import type { AccountFlow } from "../store/account-sync";
import type { UpdateFlow } from "../store/update-sync";

export interface Flows {
    account: AccountFlow;
    updates?: UpdateFlow;
}

export const FlowsContext = createContext<Flows | undefined>(undefined);

export function useFlows(): Flows {
    const flows = useContext(FlowsContext);
    if (!flows) throw new Error("useFlows outside the frame");
    return flows;
}
