// The rows of the list designs: where each sits under the panel's head and
// how large its text is.
import { panelBox, type DesignFrame } from "../design-frame";
import { contentTop, textScale } from "./design-kit";

export interface RowLayout {
    /** The top of row i. */
    rowTop: (i: number) => number;
    gap: number;
    /** The label's size; details are a little smaller. */
    size: number;
}

export function rowLayout(frame: DesignFrame, reserve = 40): RowLayout {
    const { top, height } = panelBox(frame);
    const first = contentTop(frame) + 10;
    const count = Math.max(1, frame.params.items.length);
    const gap = Math.min(frame.tall ? 150 : 108, (top + height - reserve - first) / count);
    const size = Math.min(30 * textScale(frame), gap * 0.36);
    return { rowTop: (i) => first + i * gap, gap, size };
}
