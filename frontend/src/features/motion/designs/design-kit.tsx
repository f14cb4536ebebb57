// Small pieces the generic designs share: the head of the panel (title and
// subtitle), the top of their content, a stroke drawn along its length and
// the scale of text in tall pictures.
import { panelBox, type DesignFrame } from "../design-frame";
import { Entrance, TextBox, Title, typedShare } from "../frame-parts";
import { pathLength, shareDash } from "../path-length";

/** Text grows by a quarter in tall pictures, and with the chosen font scale. */
export function textScale(frame: DesignFrame): number {
    return frame.params.fontScale * (frame.tall ? 1.25 : 1);
}

/** The title and, when there is one, the subtitle under it; answers where the content below may start. */
export function PanelHead({ frame, subtitle = true }: { frame: DesignFrame; subtitle?: boolean }) {
    const { top } = panelBox(frame);
    const scale = textScale(frame);
    return (
        <>
            <Entrance frame={frame} name="title" progress={frame.progress(0)}>
                <Title frame={frame} typed={typedShare(frame, 0)} />
            </Entrance>
            {subtitle && frame.params.subtitle && (
                <Entrance frame={frame} name="subtitle" progress={frame.progress(1)}>
                    <TextBox
                        text={frame.params.subtitle}
                        x={120}
                        y={top + 75 + 46 * scale}
                        width={960}
                        size={24 * scale}
                        fill={frame.palette.muted}
                        maxLines={1}
                    />
                </Entrance>
            )}
        </>
    );
}

/** Where a design's content starts under its head. */
export function contentTop(frame: DesignFrame, subtitle = true): number {
    const { top } = panelBox(frame);
    const scale = textScale(frame);
    return top + 75 + (subtitle && frame.params.subtitle ? 80 : 40) * scale;
}

/** A path stroked for the `share` of its length. */
export function DrawnPath({ d, share, stroke, width, cap = "round" }: { d: string; share: number; stroke: string; width: number; cap?: "round" | "butt" }) {
    if (share <= 0) return null;
    return (
        <path
            d={d}
            strokeDasharray={shareDash(pathLength(d), share)}
            fill="none"
            stroke={stroke}
            strokeWidth={width}
            strokeLinecap={cap}
            strokeLinejoin="round"
        />
    );
}

/** The first character of a name, for a round badge without a picture. */
export function initialOf(name: string): string {
    return [...name.trim()][0] ?? "";
}
