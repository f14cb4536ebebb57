// Which of a track's media elements shows each of its active clips. A clip
// keeps its slot for as long as it stays active, and a clip that becomes
// active takes the lowest slot of its track that no active clip holds, so a
// track plays its clips through two or three elements that live as long as
// the player. Creating and dropping an element per clip, as a scrub across a
// timeline did by the dozen, made the engine's media pipelines keep memory.
import type { ActiveLayer } from "./playback";

/** Each active clip's track and slot on it, by clip id. */
export type LayerSlots = ReadonlyMap<string, { trackId: string; slot: number }>;

/**
 * The slots of `layers`, keeping those that `previous` gave to clips still
 * active; `previous` itself when no clip came or went, so that a caller can
 * tell a change by identity.
 */
export function assignSlots(previous: LayerSlots, layers: readonly ActiveLayer[]): LayerSlots {
    const unchanged = layers.length === previous.size && layers.every(({ clip, track }) => previous.get(clip.id)?.trackId === track.id);
    if (unchanged) return previous;
    const slots = new Map<string, { trackId: string; slot: number }>();
    const held = new Map<string, Set<number>>();
    const holdersOf = (trackId: string) => {
        let holders = held.get(trackId);
        if (!holders) held.set(trackId, (holders = new Set()));
        return holders;
    };
    for (const { clip, track } of layers) {
        // A clip dragged to another track takes a slot there.
        const kept = previous.get(clip.id);
        if (kept?.trackId !== track.id) continue;
        slots.set(clip.id, kept);
        holdersOf(track.id).add(kept.slot);
    }
    for (const { clip, track } of layers) {
        if (slots.has(clip.id)) continue;
        const holders = holdersOf(track.id);
        let slot = 0;
        while (holders.has(slot)) slot += 1;
        slots.set(clip.id, { trackId: track.id, slot });
        holders.add(slot);
    }
    return slots;
}

/** The key of the element that shows the clip `clipId`, which `slots` holds. */
export function slotKey(slots: LayerSlots, clipId: string): string {
    const held = slots.get(clipId);
    return held ? `slot:${held.trackId}:${held.slot}` : `clip:${clipId}`;
}
