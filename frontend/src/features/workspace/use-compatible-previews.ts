import { useEffect } from "react";
import type { Bridge } from "../../bridge/bridge";
import type { Project } from "../../model/project";
import { markPreviewReady } from "../../store/app-store";

// One request per project and asset for the life of the page; a failed one is forgotten so a later pass asks again.
const requests = new Map<string, Promise<unknown>>();

/** Prepares the current project's video previews one after another, marking each ready in the store. */
export function useCompatiblePreviews(bridge: Bridge | undefined, project: Project | undefined): void {
    const projectId = project?.id ?? "";
    const videoIds = (project?.assets ?? [])
        .filter((asset) => asset.kind === "video")
        .map((asset) => asset.id)
        .join("\n");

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
                    if (!stopped) markPreviewReady(assetId);
                } catch {
                    if (requests.get(key) === request) requests.delete(key);
                }
            }
        })();
        return () => {
            stopped = true;
        };
    }, [bridge, projectId, videoIds]);
}
