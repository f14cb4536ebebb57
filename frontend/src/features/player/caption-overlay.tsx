import { captionAccentColour, captionLayout, captionLines, captionOutlineColour, captionTextColour } from "../../model/caption-layout";
import { splitCaptionRuns, type CaptionEmphasis } from "../../model/caption-runs";
import type { Caption } from "../../model/timeline";

/**
 * The faces the export's font stack resolves to for Chinese, loaded from the
 * page's own files: Liberation Sans, then the page's Regular Noto Sans SC,
 * the same glyphs and metrics as the export's Noto Sans CJK SC.
 */
const captionFontFamily = `"Caption Liberation Sans", "Noto Sans SC"`;
const captionCjkFamily = `"Noto Sans SC"`;

/** A caption's text with its emphasised words marked; text only, never markup. */
export function MarkedText({ caption }: { caption: CaptionEmphasis }) {
    return (
        <>
            {splitCaptionRuns(caption).map((run, index) =>
                run.emphasised ? (
                    <mark key={index} className="caption-mark">
                        {run.text}
                    </mark>
                ) : (
                    <span key={index}>{run.text}</span>
                ),
            )}
        </>
    );
}

/**
 * The captions that show now, drawn as the export's caption picture is: the
 * same lines in the timeline's `width` × `height` units, scaled to the canvas,
 * its spaces kept as written, as there.
 */
export function CaptionOverlay({ captions, width, height }: { captions: readonly Caption[]; width: number; height: number }) {
    if (captions.length === 0) return null;
    const layout = captionLayout(width, height);
    return (
        <svg
            className="player-captions"
            viewBox={`0 0 ${width} ${height}`}
            preserveAspectRatio="none"
            xmlSpace="preserve"
            aria-hidden="true"
            data-testid="player-captions"
        >
            {captionLines(captions, layout).map((line, index) => (
                <text
                    key={index}
                    x={layout.centreX}
                    y={line.y}
                    textAnchor="middle"
                    fontFamily={captionFontFamily}
                    fontSize={layout.fontSize}
                    fill={captionTextColour}
                    stroke={captionOutlineColour}
                    strokeWidth={layout.outlineWidth}
                    paintOrder="stroke"
                    className="player-caption"
                >
                    {line.spans.map((span, at) => (
                        <tspan
                            key={at}
                            fill={span.emphasised ? captionAccentColour : undefined}
                            fontFamily={span.cjkSpaces ? captionCjkFamily : undefined}
                            data-emphasised={span.emphasised || undefined}
                        >
                            {span.text}
                        </tspan>
                    ))}
                </text>
            ))}
        </svg>
    );
}
