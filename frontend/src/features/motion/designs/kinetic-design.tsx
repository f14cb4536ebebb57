// signature-kinetic: big lines rush in one after another behind a mask, the
// last in the accent, and a marker opens under them before the subtitle.
import type { DesignFrame } from "../design-frame";
import { Entrance, TextBox, typedShare } from "../frame-parts";
import { num } from "../svg-numbers";
import { typedLines } from "../text-layout";
import { clamp01, Credit, DesignRoot, familyLook, fontSize, OverVideo, textBlockHeight, balancedLines } from "./family-kit";
import { signatureMoves } from "./signature-moves";

export function KineticDesign({ frame }: { frame: DesignFrame }) {
    const look = familyLook(frame);
    const { beat, spring } = signatureMoves(frame);
    const { params, H, tall, ids } = frame;
    const [x, width] = tall ? [90, 1020] : [110, 980];
    const size = fontSize(frame, tall ? 150 : 96);
    const lines = typedLines(balancedLines(params.text, size, width, 4), typedShare(frame, 0));
    const lineGap = 1.2 * size;
    const subSize = fontSize(frame, tall ? 40 : 32);
    const subHeight = textBlockHeight(params.subtitle, subSize, width, 2);
    const height = lines.length * lineGap + 40 + (params.subtitle ? 30 + subHeight : 0) + (params.source ? 56 : 0);
    const top = Math.max(60, (H - height) / 2);
    const markerY = top + lines.length * lineGap + 18;
    const marker = beat(lines.length + 0.5);
    const sign = params.motion.direction === "right" ? 1 : -1;
    return (
        <DesignRoot frame={frame}>
            <OverVideo look={look} box={{ x: x - 36, y: top - 36, width: width + 72, height: height + 72 }} radius={params.radius} progress={beat(0)} />
            {lines.map((line, index) => {
                const push = spring(index);
                const clip = ids(`kinetic-line-${index}`);
                const lineTop = top + index * lineGap;
                if (push <= 0) return null;
                return (
                    <g key={index} clipPath={`url(#${clip})`} data-part="line">
                        <clipPath id={clip}>
                            <rect x={x - 20} y={num(lineTop)} width={width + 40} height={num(lineGap)} />
                        </clipPath>
                        <g transform={`translate(${num(sign * (1 - push) * width * 0.4)} 0)`} opacity={num(clamp01(push * 1.5))}>
                            <TextBox
                                text={line}
                                x={x}
                                y={lineTop + size * 0.95}
                                width={width + size}
                                size={size}
                                weight={850}
                                fill={index === lines.length - 1 ? look.accent : look.ink}
                                maxLines={1}
                            />
                        </g>
                    </g>
                );
            })}
            <rect data-part="marker" x={x} y={num(markerY)} width={num((tall ? 360 : 260) * marker)} height={tall ? 18 : 12} fill={look.accent} />
            {params.subtitle && (
                <Entrance frame={frame} name="subtitle" progress={beat(lines.length + 1)}>
                    <TextBox text={params.subtitle} x={x} y={markerY + 42 + subSize * 0.95} width={width} size={subSize} fill={look.muted} maxLines={2} />
                </Entrance>
            )}
            <Credit frame={frame} look={look} x={x} y={top + height - 10} width={width} progress={beat(lines.length + 2)} />
        </DesignRoot>
    );
}
