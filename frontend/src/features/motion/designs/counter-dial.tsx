// A counted amount with a gauge. The revenue counter rises beside a row of
// growing bars; the progress ring draws its arc to the value (in per cent)
// with the number in its middle.
import { panelBox, type DesignFrame } from "../design-frame";
import { counterText, Entrance, Panel, TextBox, typedShare } from "../frame-parts";
import { num, pictureFont } from "../svg-numbers";
import { DrawnPath, textScale } from "./design-kit";

const barShape = [0.35, 0.5, 0.45, 0.68, 0.82, 1];

export function CounterDialDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette, template } = frame;
    const ring = template.id === "progress-ring";
    const { top, height } = panelBox(frame);
    const scale = textScale(frame);
    const counted = frame.progress(0, 0.12, params.motion.counterDuration);
    const text = counterText(frame);
    // Wide: the gauge to the right of the text; tall: under it.
    const [gx, gy] = frame.tall ? [600, top + height * 0.36] : [870, top + height * 0.55];
    const textX = 120;
    const textTop = frame.tall ? top + height * (ring ? 0.7 : 0.62) : top + 150;
    const numberSize = Math.min((frame.tall ? 120 : 104) * params.fontScale, (frame.tall ? 900 : 560) / Math.max(3, [...text].length * 0.62));
    const radius = frame.tall ? 190 : 150;
    const share = Math.min(1, Math.max(0, (params.from + (params.value - params.from) * counted) / 100));
    return (
        <g data-design={template.id}>
            <Entrance frame={frame} name="panel" progress={frame.progress(0)}>
                <Panel frame={frame} />
            </Entrance>
            <Entrance frame={frame} name="gauge" progress={frame.progress(0, 0.1)} pivot={[gx, gy]}>
                {ring ? (
                    <g>
                        <circle cx={gx} cy={num(gy)} r={radius} fill="none" stroke={palette.line} strokeWidth={28} />
                        <DrawnPath d={`M ${gx} ${num(gy - radius)} a ${radius} ${radius} 0 1 1 -0.1 0`} share={share} stroke={params.accent} width={28} />
                        <text
                            x={gx}
                            y={num(gy + 22 * scale)}
                            textAnchor="middle"
                            fontSize={num(64 * scale)}
                            fontWeight={800}
                            fill={palette.ink}
                            {...pictureFont}
                        >
                            {text}
                        </text>
                    </g>
                ) : (
                    <g>
                        {barShape.map((shape, index) => {
                            const grow = frame.progress(1 + index * 0.5, 0, params.motion.enterDuration);
                            const barHeight = radius * 1.6 * shape * grow;
                            const x = gx - radius + index * ((radius * 2) / barShape.length);
                            return (
                                <rect
                                    key={index}
                                    x={num(x)}
                                    y={num(gy + radius * 0.8 - barHeight)}
                                    width={num((radius * 2) / barShape.length - 12)}
                                    height={num(barHeight)}
                                    rx={4}
                                    fill={params.accent}
                                    fillOpacity={num(0.35 + 0.65 * (index / (barShape.length - 1)))}
                                />
                            );
                        })}
                        <line x1={gx - radius} x2={gx + radius} y1={num(gy + radius * 0.8)} y2={num(gy + radius * 0.8)} stroke={palette.line} strokeWidth={2} />
                    </g>
                )}
            </Entrance>
            <Entrance frame={frame} name="label" progress={frame.progress(1)}>
                <TextBox
                    text={params.text}
                    x={textX}
                    y={textTop}
                    width={frame.tall ? 960 : 560}
                    size={40 * scale}
                    weight={700}
                    fill={palette.ink}
                    maxLines={1}
                    typed={typedShare(frame, 1)}
                />
            </Entrance>
            {!ring && (
                <Entrance frame={frame} name="amount" progress={frame.progress(0, 0.1)}>
                    <text
                        x={textX}
                        y={num(textTop + 40 * scale + numberSize)}
                        fontSize={num(numberSize)}
                        fontWeight={800}
                        fill={params.accent}
                        {...pictureFont}
                    >
                        {text}
                    </text>
                </Entrance>
            )}
            {params.subtitle && (
                <Entrance frame={frame} name="note" progress={frame.progress(2, 0.2)}>
                    <TextBox
                        text={params.subtitle}
                        x={textX}
                        y={textTop + (ring ? 60 : 90 + numberSize / scale) * scale}
                        width={frame.tall ? 960 : 540}
                        size={26 * scale}
                        fill={palette.muted}
                        maxLines={2}
                    />
                </Entrance>
            )}
        </g>
    );
}
