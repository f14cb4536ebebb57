import { useEffect, useState } from "react";
import type { Bridge } from "../../bridge/bridge";
import type { Project } from "../../model/project";

// One request per project and asset for the life of the page; a failed one is forgotten so a later pass asks again.
const requests = new Map<string, Promise<unknown>>();

/** Prepares the current project's video previews one after another; answers the ids that are ready. */
export function useCompatiblePreviews(bridge: Bridge | undefined, project: Project | undefined): ReadonlySet<string> {
    const [ready, setReady] = useState<ReadonlySet<string>>(new Set());
    const projectId = project?.id ?? "";
    const videoIds = (project?.assets ?? []).filter((asset) => asset.kind === "video").map((asset) => asset.id).join("\n");

    useEffect(() => setReady(new Set()), [projectId]);

    useEffect(() => {
        if (!bridge || !projectId || !videoIds) return;
        let stopped = false;
        void (async () => {
            for (const assetId of videoIds.split("\n")) {
                if (stopped) return;
                const key = `${projectId}\n${assetId}`;
                let request = requests.get(key);
                if (!request) {
                    request = bridge.prepareAssetPreview(projectId, assetId);
                    requests.set(key, request);
                }
                try {
                    await request;
                    if (!stopped) setReady((held) => (held.has(assetId) ? held : new Set(held).add(assetId)));
                } catch {
                    if (requests.get(key) === request) requests.delete(key);
                }
            }
        })();
        return () => {
            stopped = true;
        };
    }, [bridge, projectId, videoIds]);

    return ready;
}
