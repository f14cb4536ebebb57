// What the generation screens reach under the root: the page's one
// synchronisation, the generation tools and the bridge.
import { createContext, useContext } from "react";
import type { Bridge } from "../../bridge/bridge";
import type { GenerationTools } from "../../bridge/generation-tools";
import type { GenerationJob } from "../../model/generation";
import { useSelector } from "../../store/external-store";
import type { GenerationSync } from "../../store/generation-sync";

export interface GenerationServices {
    sync: GenerationSync;
    tools: GenerationTools;
    bridge: Bridge;
}

export const GenerationContext = createContext<GenerationServices | undefined>(undefined);

export function useGeneration(): GenerationServices {
    const services = useContext(GenerationContext);
    if (!services) throw new Error("useGeneration outside the root");
    return services;
}

const noJobs: readonly GenerationJob[] = [];

/** The published generation jobs of `projectId`. */
export function useGenerationJobs(projectId: string): readonly GenerationJob[] {
    const { sync } = useGeneration();
    return useSelector(sync.store, (state) => state.jobs[projectId] ?? noJobs);
}

/** The synchronisation's error text for `projectId`, empty when none. */
export function useGenerationError(projectId: string): string {
    const { sync } = useGeneration();
    return useSelector(sync.store, (state) => state.errors[projectId] ?? "");
}
