import type { Asset } from "../../model/asset";
import { mediaGenerationFormOf } from "../../model/media-generation-form";
import type { GenerationCallbacks } from "./generation-callbacks";
import { MediaGenerationCard } from "./media-generation-card";

interface ToolPartCardProps {
    /** The form a reply's tool part keeps; read back from storage, so checked again here. */
    form: unknown;
    toolCallId: string;
    /** The reply's request id. */
    requestId: string;
    openProjectId: string;
    assets: readonly Asset[];
    callbacks: Pick<GenerationCallbacks, "jobSubmitted">;
}

/** The parameter card of a reply's tool part, when it holds a form for the open project. */
export function ToolPartCard({ form, toolCallId, requestId, openProjectId, assets, callbacks }: ToolPartCardProps) {
    const checked = mediaGenerationFormOf(form);
    if (!checked || checked.projectId !== openProjectId) return null;
    return <MediaGenerationCard form={checked} requestId={requestId} toolCallId={toolCallId} assets={assets} callbacks={callbacks} />;
}
