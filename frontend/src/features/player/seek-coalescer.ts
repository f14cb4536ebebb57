// Seeks of the one continuous video element: a nearby time is shown at once;
// while a seek runs only the newest wanted time is kept, issued on the next
// animation frame after the running seek completes.

/** Within this distance the element's position counts as the wanted one. */
export const nearSeconds = 1 / 120;

export interface SeekTarget {
    currentTime: number;
}

export class SeekCoalescer {
    private seeking = false;
    private pending: number | undefined;
    private frameRequested = false;

    constructor(
        private readonly target: SeekTarget,
        private readonly nextFrame: (run: () => void) => void = (run) => requestAnimationFrame(run),
    ) {}

    /** Whether a seek of this coalescer runs. */
    get busy(): boolean {
        return this.seeking;
    }

    /** Asks for the element to show `time`. */
    request(time: number): void {
        if (this.seeking || this.frameRequested) {
            this.pending = time;
            return;
        }
        if (Math.abs(this.target.currentTime - time) <= nearSeconds) return;
        this.seeking = true;
        this.target.currentTime = time;
    }

    /** The element finished a seek: the newest time asked for meanwhile goes on the next frame. */
    seeked(): void {
        this.seeking = false;
        if (this.pending === undefined || this.frameRequested) return;
        this.frameRequested = true;
        this.nextFrame(() => {
            this.frameRequested = false;
            const time = this.pending;
            this.pending = undefined;
            if (time !== undefined) this.request(time);
        });
    }
}
