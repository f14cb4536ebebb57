import { describe, expect, it } from "vitest";
import { SeekCoalescer } from "../../src/features/player/seek-coalescer";

function setUp(start = 0) {
    const issued: number[] = [];
    const frames: (() => void)[] = [];
    const target = {
        position: start,
        get currentTime() {
            return this.position;
        },
        set currentTime(value: number) {
            this.position = value;
            issued.push(value);
        },
    };
    const coalescer = new SeekCoalescer(target, (run) => frames.push(run));
    const runFrame = () => frames.splice(0).forEach((run) => run());
    return { coalescer, issued, runFrame };
}

describe("seek coalescing", () => {
    it("shows a time within 1/120 s at once, without a seek", () => {
        const { coalescer, issued } = setUp(2);
        coalescer.request(2 + 1 / 200);
        expect(issued).toEqual([]);
        expect(coalescer.busy).toBe(false);
    });

    it("keeps only the newest time while a seek runs and issues it on the next frame after", () => {
        const { coalescer, issued, runFrame } = setUp();
        for (let index = 1; index <= 20; index += 1) coalescer.request(index / 4);
        expect(issued).toEqual([0.25]);
        coalescer.seeked();
        expect(issued).toEqual([0.25]);
        runFrame();
        expect(issued).toEqual([0.25, 5]);
        coalescer.seeked();
        runFrame();
        expect(issued).toEqual([0.25, 5]);
    });

    it("does not let a request between the seek's end and the frame be overtaken by an older one", () => {
        const { coalescer, issued, runFrame } = setUp();
        coalescer.request(1);
        coalescer.request(2);
        coalescer.seeked();
        coalescer.request(3);
        runFrame();
        expect(issued).toEqual([1, 3]);
    });
});
