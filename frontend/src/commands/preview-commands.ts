// Files the player and the timeline draw from, made on their request: a
// preview the page can decode, and an asset's waveform image.
import { markPreviewReady } from "../store/app-store";
import { defineCommand, type CommandContext } from "./page-command";
import { hasOpenProject, openProject } from "./open-project";

export const requestCompatiblePreview = defineCommand({
    name: "requestCompatiblePreview",
    label: { texts: ["生成兼容预览"] },
    busy: true,
    enabled: hasOpenProject,
    perform: async ({ bridge }: CommandContext, assetId: string) => {
        await bridge.prepareAssetPreview(openProject().id, assetId);
    },
    // The player then asks for the new file.
    after: (_answer, assetId) => markPreviewReady(assetId),
});

/** Answers whether the waveform image is there. Not busy: it runs beside other work. */
export const prepareWaveform = defineCommand({
    name: "prepareWaveform",
    failure: "quiet",
    enabled: hasOpenProject,
    perform: async ({ bridge }: CommandContext, assetId: string) => {
        await bridge.prepareWaveform(openProject().id, assetId);
    },
});
