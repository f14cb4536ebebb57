// One number that counts up large, its label and explanation opening beside
// an accent rule.
import { panelBox, type DesignFrame } from "../design-frame";
import { counterText, Entrance, Panel, TextBox, typedShare } from "../frame-parts";
import { num, pictureFont } from "../svg-numbers";
import { textScale } from "./design-kit";

export function StatCounterDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette } = frame;
    const { top, height } = panelBox(frame);
    const scale = textScale(frame);
    const size = (frame.tall ? 220 : 180) * params.fontScale;
    const numberY = top + height * 0.52 + size * 0.3;
    const rule = frame.progress(1, 0.2);
    return (
        <g data-design="stat-counter">
            <Entrance frame={frame} name="panel" progress={frame.progress(0)}>
                <Panel frame={frame} />
            </Entrance>
            <Entrance frame={frame} name="label" progress={frame.progress(1)}>
                <TextBox
                    text={params.text}
                    x={120}
                    y={top + 90 * scale}
                    width={960}
                    size={40 * scale}
                    weight={700}
                    fill={palette.ink}
                    maxLines={1}
                    typed={typedShare(frame, 1)}
                />
            </Entrance>
            <Entrance frame={frame} name="number" progress={frame.progress(0, 0.1)}>
                <text x={114} y={num(numberY)} fontSize={num(size)} fontWeight={800} fill={params.accent} {...pictureFont} letterSpacing={-4}>
                    {counterText(frame)}
                </text>
            </Entrance>
            <rect x={120} y={num(numberY + 40)} width={num(420 * rule)} height={8} rx={4} fill={params.accent} />
            {params.subtitle && (
                <Entrance frame={frame} name="note" progress={frame.progress(2, 0.2)}>
                    <TextBox text={params.subtitle} x={120} y={numberY + 100 * scale} width={960} size={28 * scale} fill={palette.muted} maxLines={2} />
                </Entrance>
            )}
        </g>
    );
}
