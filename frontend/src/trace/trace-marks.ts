// Named spans in the page's performance timeline (performance.measure), so
// that a trace of a slow frame shows which step took it. A span is measured
// from its own start time, not from a named mark: spans of one name overlap
// (two calls of one operation), and one span's mark must not end another's.
// The timeline keeps every entry until cleared, so the spans are dropped
// every few hundred. A span that cannot be recorded never fails its work.

const keptMeasures = 500;
let measured = 0;

function measureSince(name: string, start: number): void {
    try {
        performance.measure(name, { start, end: performance.now() });
    } catch {
        return;
    }
    measured += 1;
    if (measured >= keptMeasures) {
        measured = 0;
        performance.clearMeasures();
    }
}

/** Runs `work` measured as the span `name`. */
export function traced<T>(name: string, work: () => T): T {
    const start = performance.now();
    try {
        return work();
    } finally {
        measureSince(name, start);
    }
}

/** The same around work that finishes later. */
export async function tracedAsync<T>(name: string, work: () => Promise<T>): Promise<T> {
    const start = performance.now();
    try {
        return await work();
    } finally {
        measureSince(name, start);
    }
}
