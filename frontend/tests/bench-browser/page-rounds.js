// The page's side of the browser benchmarks, run in Chromium under the fake
// shell and in the real window over WebDriver alike: a requestAnimationFrame
// loop that records frame times, their median and 95th percentile, and the
// gestures of a round (drag a clip, scrub the playhead, play and pause) made
// of pointer events dispatched in the page, one move per frame, so that both
// browsers see the same input. Evaluated as it stands (no build step), it
// installs window.__vantrelRounds once.
(() => {
    "use strict";
    if (window.__vantrelRounds) return;

    const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

    let frameTimes = [];
    // Which recording runs; a loop of an earlier one stops at its next frame.
    let frameLoop = 0;

    function startFrames() {
        const times = [];
        const loop = ++frameLoop;
        frameTimes = times;
        const tick = (time) => {
            if (frameLoop !== loop) return;
            times.push(time);
            requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
    }

    /** The value at `fraction` (0 to 1) of the ascending `sorted`; undefined when it is empty. */
    const percentile = (sorted, fraction) => sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];

    /**
     * Stops recording; the median and 95th percentile of the intervals, in
     * milliseconds, and the slowest five as "interval@frame", so that a run
     * tells whether its tail is the first frames, the release or spread out.
     */
    function stopFrames() {
        frameLoop += 1;
        const intervals = frameTimes.slice(1).map((time, index) => time - frameTimes[index]);
        const sorted = [...intervals].sort((a, b) => a - b);
        const at = (fraction) => percentile(sorted, fraction) ?? null;
        const slowest = intervals
            .map((interval, frame) => ({ interval, frame }))
            .sort((a, b) => b.interval - a.interval)
            .slice(0, 5)
            .map(({ interval, frame }) => `${Math.round(interval)}@${frame}`)
            .join(" ");
        return { median: at(0.5), p95: at(0.95), frames: sorted.length, slowest };
    }

    function pointer(type, x, y, buttons) {
        const target = document.elementFromPoint(x, y) ?? document.body;
        const init = {
            bubbles: true,
            cancelable: true,
            composed: true,
            clientX: x,
            clientY: y,
            button: 0,
            buttons,
            pointerId: 1,
            pointerType: "mouse",
            isPrimary: true,
        };
        target.dispatchEvent(new PointerEvent(type, init));
    }

    /** The median and 95th percentile of `list`, as "median/p95" in milliseconds. */
    function spread(list) {
        const sorted = [...list].sort((a, b) => a - b);
        return `${percentile(sorted, 0.5)?.toFixed(1)}/${percentile(sorted, 0.95)?.toFixed(1)}`;
    }

    /**
     * Presses at (x, y), moves through `path` (x offsets) one frame at a time,
     * and releases at the last point. Answers where the frames went: the
     * page's handling of each move, and each frame's rendering (from its
     * animation-frame callbacks to the end of its style, layout and paint,
     * which a message posted in a callback waits for).
     */
    async function sweep(x, y, path) {
        const handling = [];
        const rendering = [];
        pointer("pointerdown", x, y, 1);
        let last = x;
        for (const offset of path) {
            await nextFrame();
            const from = performance.now();
            last = x + offset;
            pointer("pointermove", last, y, 1);
            handling.push(performance.now() - from);
            requestAnimationFrame(() => {
                const frameStart = performance.now();
                const channel = new MessageChannel();
                channel.port1.onmessage = () => rendering.push(performance.now() - frameStart);
                channel.port2.postMessage(0);
            });
        }
        await nextFrame();
        pointer("pointerup", last, y, 0);
        return { handling: spread(handling), rendering: spread(rendering) };
    }

    /**
     * A point on the clip's block that moves it: clear of the trim handles at
     * its ends, which cover all but a pixel or two of a fitted view's blocks.
     */
    function grabPoint(clipId) {
        const box = mustFind(`.timeline-clip[data-clip-id="${clipId}"]`).getBoundingClientRect();
        const y = box.y + box.height / 2;
        for (let x = box.x + box.width / 2; x > box.x; x -= 0.5) {
            const hit = document.elementFromPoint(x, y);
            if (hit?.closest(".timeline-clip") && !hit.closest("[data-edge]")) return { x, y };
        }
        throw new Error(`no point of clip ${clipId} moves it`);
    }

    function mustFind(selector) {
        const element = document.querySelector(selector);
        if (!element) throw new Error(`nothing matches ${selector}`);
        return element;
    }

    /**
     * Drags the clip right by `reach` pixels and back to a third of it, twice,
     * in thirty steps out and twenty back; answers the frame figures of a bare
     * loop over `bareMs` before and of the drag.
     */
    async function measureDrag({ clipId, reach, bareMs = 2000 }) {
        const { x, y } = grabPoint(clipId);
        startFrames();
        await pause(bareMs);
        const bare = stopFrames();
        const path = [];
        for (let round = 0; round < 2; round += 1) {
            for (let step = 1; step <= 30; step += 1) path.push((reach * step) / 30);
            for (let step = 29; step >= 10; step -= 1) path.push((reach * step) / 30);
        }
        startFrames();
        const split = await sweep(x, y, path);
        const during = stopFrames();
        return { bare, during, split };
    }

    /**
     * Presses on the ruler at the left end of what is in sight, sweeps to its
     * right end in `steps` frames and back to the middle, where the next play
     * has clips to show (from the end, play would stop at once).
     */
    async function scrub({ steps = 60 } = {}) {
        const ruler = mustFind(".timeline-ruler").getBoundingClientRect();
        const scroller = mustFind(".timeline-ruler").closest(".timeline-scroller")?.getBoundingClientRect() ?? ruler;
        const from = Math.max(ruler.left, scroller.left) + 2;
        const width = Math.min(ruler.right, scroller.right) - 2 - from;
        const across = Array.from({ length: steps }, (_, index) => (width * (index + 1)) / steps);
        const back = Array.from({ length: steps / 2 }, (_, index) => width - (width * (index + 1)) / steps);
        await sweep(from, ruler.top + ruler.height / 2, [...across, ...back]);
    }

    /** Presses play, lets it run `ms` milliseconds, and presses it again to pause. */
    async function play({ ms = 2000 } = {}) {
        const button = mustFind(".player-button--main");
        button.click();
        await pause(ms);
        button.click();
        await nextFrame();
    }

    /**
     * Sets the timeline's zoom slider to `position` (0 to 100) as a person
     * moving it would, scrolls back to the start, where the first clips
     * are, and lets it draw.
     */
    async function zoomTo(position) {
        const slider = mustFind("input.timeline-zoom");
        // React keeps its own copy of an input's value: set it past React, then say so.
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(slider, String(position));
        slider.dispatchEvent(new Event("input", { bubbles: true }));
        await pause(300);
        mustFind(".timeline-scroller").scrollLeft = 0;
        await pause(300);
    }

    /** One round of the memory benchmark: drag a clip, scrub, play and pause. */
    async function round({ clipId, reach }) {
        await measureDrag({ clipId, reach, bareMs: 0 });
        await pause(300);
        await scrub();
        await play();
    }

    /** What the page can tell of its own size: the JS heap in Chromium, the elements it holds everywhere. */
    function pageSize() {
        const heap = performance.memory?.usedJSHeapSize ?? null;
        return { jsHeap: heap, elements: document.getElementsByTagName("*").length, media: document.querySelectorAll("video, audio").length };
    }

    window.__vantrelRounds = { startFrames, stopFrames, grabPoint, zoomTo, measureDrag, scrub, play, round, pageSize };
})();
