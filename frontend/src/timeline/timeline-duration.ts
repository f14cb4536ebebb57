// The length of a timeline: where its last enabled clip on an enabled track ends.

interface TimelineShape {
    tracks?: { id: string; enabled?: boolean }[];
    clips?: { trackId: string; at: number; in: number; out: number; enabled?: boolean }[];
}

export function timelineDuration(timeline: unknown): number {
    const { tracks = [], clips = [] } = (timeline ?? {}) as TimelineShape;
    const enabledTracks = new Set(tracks.filter((track) => track.enabled !== false).map((track) => track.id));
    let end = 0;
    for (const clip of clips) {
        if (clip.enabled === false || !enabledTracks.has(clip.trackId)) continue;
        end = Math.max(end, clip.at + clip.out - clip.in);
    }
    return end;
}
