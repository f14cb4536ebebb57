// What the agent panel gives the generation screens, and what it is told.

export interface GenerationCallbacks {
    previewAsset: (assetId: string) => void;
    addToTimeline: (assetId: string) => void;
    /** Hands a finished animation to the assistant to refine. */
    refineAnimation: (assetId: string) => void;
    /** Closes the workspace, shows the assistant and brings the reply of `requestId` into view. */
    showConversation: (requestId: string) => void;
    /** A job was submitted from a parameter card. */
    jobSubmitted: (job: { id: string; modelName?: string }) => void;
}

/** Scrolls the reply of `requestId` into the middle of its list once the conversation is shown again. */
export function scrollReplyIntoView(requestId: string, delay = 50): void {
    window.setTimeout(() => {
        document.getElementById(`conversation-${requestId}`)?.scrollIntoView({ block: "center" });
    }, delay);
}
