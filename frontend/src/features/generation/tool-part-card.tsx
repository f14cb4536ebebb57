import type { Asset } from "../../model/asset";
import { findMediaGenerationForm, type ToolPart } from "../../model/media-generation-form";
import type { GenerationCallbacks } from "./generation-callbacks";
import { MediaGenerationCard } from "./media-generation-card";

interface ToolPartCardProps {
    part: ToolPart;
    toolCallId: string;
    /** The reply's request id. */
    requestId: string;
    openProjectId: string;
    assets: readonly Asset[];
    callbacks: Pick<GenerationCallbacks, "jobSubmitted">;
}

/** The parameter card a reply's tool part holds, when it holds one for the open project. */
export function ToolPartCard({ part, toolCallId, requestId, openProjectId, assets, callbacks }: ToolPartCardProps) {
    const form = findMediaGenerationForm(part);
    if (!form || form.projectId !== openProjectId) return null;
    return <MediaGenerationCard form={form} requestId={requestId} toolCallId={toolCallId} assets={assets} callbacks={callbacks} />;
}
