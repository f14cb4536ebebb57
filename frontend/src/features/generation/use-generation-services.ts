// The root's generation services: the one synchronisation over every project
// of the store, running while the root is mounted.
import { useEffect, useMemo } from "react";
import type { Bridge } from "../../bridge/bridge";
import { generationTools } from "../../bridge/generation-tools";
import { adopt, appStore } from "../../store/app-store";
import { connectGenerationSync, createGenerationSync } from "../../store/generation-sync";
import type { GenerationServices } from "./generation-context";

export function useGenerationServices(bridge: Bridge): GenerationServices {
    const services = useMemo(() => {
        const tools = generationTools(bridge);
        return { sync: createGenerationSync({ tools, adoptProject: adopt }), tools, bridge };
    }, [bridge]);
    useEffect(() => {
        const { sync } = services;
        const disconnect = connectGenerationSync(sync, bridge);
        const follow = () => sync.setProjects((appStore.get().backend?.projects ?? []).map((project) => project.id));
        follow();
        const stop = appStore.subscribe(follow);
        return () => {
            stop();
            disconnect();
        };
    }, [services, bridge]);
    return services;
}
