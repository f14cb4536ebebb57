import { highlightRuns, type TextRun } from "../../model/playback";
import type { Caption } from "../../model/timeline";

/** A caption's text with its highlight words marked; text only, never markup. */
export function MarkedText({ caption }: { caption: Pick<Caption, "text" | "highlight" | "highlights"> }) {
    return (
        <>
            {highlightRuns(caption).map((run: TextRun, index) =>
                run.marked ? (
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

/** The captions that show now, at 3.6 % of the canvas height. */
export function CaptionOverlay({ captions, canvasHeight }: { captions: readonly Caption[]; canvasHeight: number }) {
    if (captions.length === 0) return null;
    return (
        <div className="player-captions" style={{ fontSize: `${canvasHeight * 0.036}px` }}>
            {captions.map((caption) => (
                <p key={caption.id} className="player-caption">
                    <MarkedText caption={caption} />
                </p>
            ))}
        </div>
    );
}
