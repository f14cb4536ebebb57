/** @vitest-environment jsdom */
import { cleanup, render } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PlayerLayers } from "../../src/features/player/player-layers";
import { playSource } from "../../src/features/player/play-source";
import type { Project } from "../../src/model/project";

// jsdom plays nothing: a video element here has a decoded frame once the test
// loads it, takes the time it is given as a seek, and reports the seek's end
// only when told.
const seeks = new Map<HTMLMediaElement, number[]>();
const loaded = new WeakSet<HTMLMediaElement>();
beforeEach(() => {
    vi.spyOn(HTMLMediaElement.prototype, "readyState", "get").mockImplementation(function (this: HTMLMediaElement) {
        return loaded.has(this) ? HTMLMediaElement.HAVE_ENOUGH_DATA : HTMLMediaElement.HAVE_NOTHING;
    });
    vi.spyOn(HTMLMediaElement.prototype, "paused", "get").mockReturnValue(true);
    vi.spyOn(HTMLVideoElement.prototype, "videoWidth", "get").mockReturnValue(320);
    vi.spyOn(HTMLVideoElement.prototype, "videoHeight", "get").mockReturnValue(240);
    vi.spyOn(HTMLMediaElement.prototype, "currentTime", "get").mockImplementation(function (this: HTMLMediaElement) {
        return seeks.get(this)?.at(-1) ?? 0;
    });
    vi.spyOn(HTMLMediaElement.prototype, "currentTime", "set").mockImplementation(function (this: HTMLMediaElement, time: number) {
        seeks.set(this, [...(seeks.get(this) ?? []), time]);
    });
    vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => undefined);
    vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => undefined);
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    vi.stubGlobal("requestAnimationFrame", (run: () => void) => setTimeout(run, 0));
});
afterEach(async () => {
    cleanup();
    // The elements removed are released a microtask later, under the same stand-ins.
    await Promise.resolve();
    seeks.clear();
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
});

const videoTrack = { id: "v1", name: "V1", kind: "video", enabled: true, muted: false };
const pierClip = { id: "only", assetId: "pier", trackId: "v1", label: "only", at: 0, in: 0, out: 4, enabled: true, gain: 1, x: 0, y: 0, scale: 1 };

// A 4:3 clip at 0 s on a 16:9 timeline, and another asset beside it.
const project = {
    id: "p1",
    name: "Pier",
    revision: 2,
    assets: [
        { id: "pier", kind: "video", name: "Pier at noon", duration: 4, width: 320, height: 240, path: "/media/pier.mp4" },
        { id: "talk", kind: "video", name: "Interview take", duration: 8, width: 320, height: 180, path: "/media/talk.mp4" },
    ],
    timeline: {
        width: 320,
        height: 180,
        fps: 30,
        tracks: [videoTrack],
        clips: [pierClip],
    },
} as unknown as Project;

function layersAt(time: number, compatible: boolean, assetId?: string) {
    return (
        <div data-testid="canvas">
            <PlayerLayers
                projectId="p1"
                source={playSource(project, { assetId: assetId ?? "", templateId: "" })!}
                time={time}
                playing={false}
                muted={false}
                buffering={false}
                readyPreviews={new Set(compatible ? ["pier"] : [])}
                clock={{ current: undefined }}
                onBuffering={() => undefined}
                onError={() => undefined}
            />
        </div>
    );
}

/** The picture elements that show: not hidden, not made invisible. */
function shownPictures(container: HTMLElement): string[] {
    return [...container.querySelectorAll<HTMLElement>("video, canvas, img")]
        .filter((element) => !element.hidden && element.style.visibility !== "hidden")
        .map((element) => `${element.tagName.toLowerCase()} ${element.getAttribute("src") ?? "(last frame)"}`);
}

const videoOf = (container: HTMLElement) => container.querySelector("video")!;
/** The element has its first frame, and the seek it ran has ended. */
function load(video: HTMLVideoElement) {
    loaded.add(video);
    video.dispatchEvent(new Event("seeked"));
}

// Two video tracks, so that each clip is a layer of its own: a clip under
// the whole timeline, and on top two clips with a gap between them.
const layered = {
    ...project,
    timeline: {
        ...project.timeline,
        tracks: [videoTrack, { ...videoTrack, id: "v2", name: "V2" }],
        clips: [
            { ...pierClip, id: "under" },
            { ...pierClip, id: "first", trackId: "v2", out: 2 },
            { ...pierClip, id: "second", trackId: "v2", assetId: "talk", at: 6, in: 1, out: 3 },
        ],
    },
} as unknown as Project;

function layeredAt(time: number) {
    return (
        <PlayerLayers
            projectId="p1"
            source={playSource(layered, { assetId: "", templateId: "" })!}
            time={time}
            playing={false}
            muted={false}
            buffering={false}
            readyPreviews={new Set()}
            clock={{ current: undefined }}
            onBuffering={() => undefined}
            onError={() => undefined}
        />
    );
}

describe("the player's layers", () => {
    it("a seek shows the last frame until it ends, then the video alone", () => {
        const { container, rerender } = render(layersAt(0, false));
        load(videoOf(container));
        expect(shownPictures(container)).toEqual(["video caddrel-media://asset/p1/preview/pier"]);
        rerender(layersAt(2, false));
        expect(seeks.get(videoOf(container))).toEqual([2]);
        expect(shownPictures(container)).toHaveLength(2);
        videoOf(container).dispatchEvent(new Event("seeked"));
        expect(shownPictures(container)).toEqual(["video caddrel-media://asset/p1/preview/pier"]);
    });

    it.each<[string, boolean, string | undefined]>([
        ["its compatible preview becomes ready", true, undefined],
        ["another asset is previewed on its own", false, "talk"],
    ])("a seek cut short because %s leaves one picture, and the next seek lands", (_, compatible, assetId) => {
        const { container, rerender } = render(layersAt(0, false));
        load(videoOf(container));
        rerender(layersAt(2, false));
        expect(shownPictures(container)).toHaveLength(2);
        // A new source ends the running seek: its "seeked" never comes.
        rerender(layersAt(2, compatible, assetId));
        expect(shownPictures(container), "the frame held for the old seek is gone").toEqual([expect.stringMatching(/^video /)]);
        load(videoOf(container));
        rerender(layersAt(3, compatible, assetId));
        expect(seeks.get(videoOf(container))?.at(-1), "the next seek is issued").toBe(3);
        videoOf(container).dispatchEvent(new Event("seeked"));
        expect(shownPictures(container)).toEqual([expect.stringMatching(/^video /)]);
    });

    it("a track's next clip takes over its element, waiting hidden at its in point until it plays", async () => {
        const { container, rerender } = render(layeredAt(1));
        const element = container.querySelector<HTMLVideoElement>('video[data-clip-id="first"]')!;
        // The first clip has ended and the second starts within the standby window.
        rerender(layeredAt(4.5));
        await Promise.resolve();
        expect(container.querySelector('video[data-clip-id="second"]')).toBe(element);
        expect(element.getAttribute("src")).toBe("caddrel-media://asset/p1/preview/talk");
        expect(element.style.visibility).toBe("hidden");
        expect(seeks.get(element)?.at(-1)).toBe(1);
        rerender(layeredAt(7));
        expect(container.querySelector('video[data-clip-id="second"]')).toBe(element);
        expect(element.style.visibility).not.toBe("hidden");
        expect(seeks.get(element)?.at(-1)).toBe(2);
        expect(container.querySelectorAll("video")).toHaveLength(1);
    });

    describe("a video element the player stops showing lets go of its file", () => {
        // Loaded, then left: what React removed must hold no source any more.
        it.each<[string, boolean, string | undefined]>([
            ["its compatible preview becomes ready", true, undefined],
            ["another asset is previewed on its own", false, "talk"],
        ])("when %s", async (_, compatible, assetId) => {
            const { container, rerender } = render(layersAt(0, false));
            const first = videoOf(container);
            load(first);
            rerender(layersAt(0, compatible, assetId));
            await Promise.resolve();
            expect(videoOf(container)).not.toBe(first);
            expect(first.isConnected).toBe(false);
            expect(first.hasAttribute("src"), "the removed element's source").toBe(false);
            expect(vi.mocked(HTMLMediaElement.prototype.load).mock.contexts).toContain(first);
            expect(videoOf(container).getAttribute("src")).toMatch(/^caddrel-media:/);
        });

        it("but not when StrictMode only detaches and attaches it again", async () => {
            const { container } = render(<StrictMode>{layersAt(0, false)}</StrictMode>);
            await Promise.resolve();
            expect(videoOf(container).getAttribute("src")).toBe("caddrel-media://asset/p1/preview/pier");
        });
    });
});
