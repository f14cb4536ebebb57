// The tracks chosen for transcription, kept per project until the page reloads.
import { useState } from "react";
import { defaultTrackChoice, type TrackCandidate } from "../../model/transcript-tracks";

const choices = new Map<string, readonly string[]>();

/** The chosen track ids among the candidates (the default choice until one is made) and the way to change them. */
export function useTrackChoice(projectId: string, candidates: readonly TrackCandidate[]): [string[], (trackIds: string[]) => void] {
    const [, rerender] = useState(0);
    const ids = new Set(candidates.map((candidate) => candidate.track.id));
    const held = choices.get(projectId);
    const chosen = held ? held.filter((id) => ids.has(id)) : defaultTrackChoice(candidates);
    const choose = (trackIds: string[]) => {
        choices.set(projectId, trackIds);
        rerender((count) => count + 1);
    };
    return [chosen, choose];
}
