// Named spans in the page's performance timeline (performance.mark and
// measure), so that a trace of a slow frame shows which step took it. The
// timeline keeps every entry until cleared, so marks go as soon as their
// span is measured and the spans are dropped every few hundred.

const keptMeasures = 500;
let measured = 0;

function measureSince(name: string, start: string): void {
    const end = `${name}:end`;
    performance.mark(end);
    performance.measure(name, start, end);
    performance.clearMarks(start);
    performance.clearMarks(end);
    measured += 1;
    if (measured >= keptMeasures) {
        measured = 0;
        performance.clearMeasures();
    }
}

/** Runs `work` measured as the span `name`. */
export function traced<T>(name: string, work: () => T): T {
    const start = `${name}:start`;
    performance.mark(start);
    try {
        return work();
    } finally {
        measureSince(name, start);
    }
}

/** The same around work that finishes later. */
export async function tracedAsync<T>(name: string, work: () => Promise<T>): Promise<T> {
    const start = `${name}:start`;
    performance.mark(start);
    try {
        return await work();
    } finally {
        measureSince(name, start);
    }
}
