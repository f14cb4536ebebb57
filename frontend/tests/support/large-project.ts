// A project at the store's limits: 200 clips over three video tracks and an
// audio track, the captions spread evenly over the clips, and a full undo
// history of whole earlier timelines. The real window's benchmark writes the
// same timeline (bench/bench_projects.h): change the two together.
const assets = [
    { id: "vid", kind: "video", name: "Interview", duration: 86400 },
    { id: "snd", kind: "audio", name: "Music", duration: 86400 },
];

export interface LargeProjectShape {
    clips?: number;
    captions: number;
    /** Earlier timelines kept for undo. */
    history?: number;
    id?: string;
    revision?: number;
}

export function largeTimeline({ clips = 200, captions }: LargeProjectShape) {
    const tracks = [
        { id: "v1", name: "V1", kind: "video", enabled: true, muted: false },
        { id: "v2", name: "V2", kind: "video", enabled: true, muted: false },
        { id: "v3", name: "V3", kind: "video", enabled: true, muted: false },
        { id: "a1", name: "A1", kind: "audio", enabled: true, muted: false },
    ];
    // Four clips side by side at each step of 12 s: 10 s each, a 2 s gap.
    const clipList = Array.from({ length: clips }, (_, index) => {
        const track = tracks[index % 4]!;
        const at = Math.floor(index / 4) * 12;
        return {
            id: `c${index}`,
            assetId: track.kind === "audio" ? "snd" : "vid",
            trackId: track.id,
            label: `Clip ${index}`,
            at,
            in: at,
            out: at + 10,
            enabled: true,
            gain: 1,
            x: 0,
            y: 0,
            scale: 1,
        };
    });
    const length = Math.ceil(clips / 4) * 12;
    const step = length / captions;
    const captionList = Array.from({ length: captions }, (_, index) => ({
        id: `k${index}`,
        start: index * step,
        end: index * step + step * 0.8,
        text: `word ${index}`,
    }));
    return { width: 1920, height: 1080, fps: 30, tracks, clips: clipList, captions: captionList };
}

export function largeProject(shape: LargeProjectShape) {
    const timeline = largeTimeline(shape);
    const history = Array.from({ length: shape.history ?? 0 }, (_, index) => ({ reason: `edit ${index}`, timeline }));
    return { id: shape.id ?? "big", name: "Big", revision: shape.revision ?? 1, assets, timeline, history };
}
