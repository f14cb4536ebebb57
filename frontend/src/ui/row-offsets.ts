// Where the rows of a long list stand when only some have been measured:
// the others count at an estimated height until they are drawn once.

export interface RowOffsets {
    /** The top of each row, and at the end the list's whole height. */
    tops: Float64Array;
}

export function rowOffsets(count: number, heightOf: (index: number) => number, gap: number): RowOffsets {
    const tops = new Float64Array(count + 1);
    for (let index = 0; index < count; index += 1) tops[index + 1] = tops[index]! + heightOf(index) + (index + 1 < count ? gap : 0);
    return { tops };
}

/** The first row whose bottom lies below `y` (the count when none does). */
export function rowEndingBelow({ tops }: RowOffsets, y: number): number {
    const count = tops.length - 1;
    let low = 0;
    let high = count;
    while (low < high) {
        const middle = (low + high) >> 1;
        if (tops[middle + 1]! > y) high = middle;
        else low = middle + 1;
    }
    return low;
}

/** The rows that meet the stretch from `from` to `to`, in order, with `kept` added wherever it stands. */
export function rowsMeeting({ tops }: RowOffsets, from: number, to: number, kept?: number): number[] {
    const count = tops.length - 1;
    const rows: number[] = [];
    for (let index = rowEndingBelow({ tops }, from); index < count && tops[index]! < to; index += 1) rows.push(index);
    if (kept !== undefined && kept >= 0 && kept < count && !rows.includes(kept)) {
        rows.push(kept);
        rows.sort((a, b) => a - b);
    }
    return rows;
}
