// Drafts other screens hand to the panel: each taken once, for the open
// project only, then consumed.
import { useEffect, useRef } from "react";
import type { Asset } from "../../model/asset";
import type { GraphicContext } from "../../model/chat";
import { changePanels, setIncomingDraft } from "../../store/app-store";
import { useAppStore } from "../../store/selectors";

/** The label of an attached animation: the name of the asset it names; none lets the composer say "选中的动画". */
export function graphicLabelOf(assets: readonly Asset[], assetId: string | undefined): string | undefined {
    return assets.find((asset) => asset.id === assetId)?.name;
}

export function useIncomingDraft(projectId: string, take: (text: string, graphic?: GraphicContext, label?: string) => void): void {
    const draft = useAppStore((state) => state.incomingDraft);
    const seen = useRef(new Set<string>());
    useEffect(() => {
        if (!draft || draft.projectId !== projectId || seen.current.has(draft.id)) return;
        seen.current.add(draft.id);
        changePanels({ assistantShown: true });
        take(draft.text, draft.graphic as GraphicContext | undefined, draft.label);
        setIncomingDraft(undefined);
    }, [draft, projectId, take]);
}
