// motion-elastic: big type that stretches in line by line and springs back,
// over a band of the accent that unrolls behind its last line.
import type { DesignFrame } from "../design-frame";
import { Entrance, TextBox, typedShare } from "../frame-parts";
import { contemporaryTiming } from "../motion-progress";
import { num, pictureFont } from "../svg-numbers";
import { clamp01, Credit, DesignRoot, familyLook, fontSize, lineWidth, OverVideo, textBlockHeight, balancedLines } from "./family-kit";

export function ElasticDesign({ frame }: { frame: DesignFrame }) {
    const look = familyLook(frame);
    const timing = contemporaryTiming(frame.clock);
    const { params, H, tall } = frame;
    const [x, width] = tall ? [96, 1008] : [120, 960];
    const size = fontSize(frame, tall ? 124 : 104);
    const lines = balancedLines(params.text, size, width, tall ? 4 : 3);
    const lineGap = 1.18 * size;
    const subSize = fontSize(frame, 34);
    const subHeight = textBlockHeight(params.subtitle, subSize, width, 2);
    const height = lines.length * lineGap + (params.subtitle ? 36 + subHeight : 0) + (params.source ? 56 : 0);
    const top = Math.max(60, (H - height) / 2);
    const typed = typedShare(frame, 0);
    const band = timing.progress(0.3);
    const lastLine = lines[lines.length - 1] ?? "";
    const lastWidth = Math.min(width, lineWidth(lastLine, size));
    const bandY = top + (lines.length - 1) * lineGap + size * 0.55;
    const subTop = top + lines.length * lineGap + 36;
    return (
        <DesignRoot frame={frame}>
            <OverVideo
                look={look}
                box={{ x: x - 40, y: top - 40, width: width + 80, height: height + 80 }}
                radius={params.radius}
                progress={timing.progress(0)}
            />
            <rect data-part="band" x={num(x - 16)} y={num(bandY)} width={num((lastWidth + 32) * band)} height={num(size * 0.42)} fill={look.accent} />
            <g fontSize={num(size)} fontWeight={800} fill={look.ink} {...pictureFont}>
                {lines.map((line, index) => {
                    // Each line stretches tall and thin, then springs back past its shape and settles.
                    const spring = timing.elastic(index * 0.45 * (params.motion.stagger / 0.18));
                    const squash = 1 + 0.35 * (1 - spring);
                    const baseline = top + index * lineGap + size * 0.92;
                    const shown = typed < 1 ? [...line].slice(0, Math.ceil([...line].length * typed)).join("") : line;
                    if (spring <= 0 && params.motion.entrance !== "none") return null;
                    return (
                        <text
                            key={index}
                            x={x}
                            y={num(baseline)}
                            opacity={num(clamp01(spring * 2))}
                            transform={`translate(${x} ${num(baseline)}) scale(${num(1 / squash)} ${num(squash)}) translate(${-x} ${num(-baseline)})`}
                            xmlSpace="preserve"
                        >
                            {shown}
                        </text>
                    );
                })}
            </g>
            {params.subtitle && (
                <Entrance frame={frame} name="subtitle" progress={timing.progress(1.6)}>
                    <TextBox text={params.subtitle} x={x} y={subTop + subSize * 0.95} width={width} size={subSize} fill={look.muted} maxLines={2} />
                </Entrance>
            )}
            <Credit frame={frame} look={look} x={x} y={top + height - 12} width={width} progress={timing.progress(2.2)} />
        </DesignRoot>
    );
}
