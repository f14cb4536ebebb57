// signature-quote: magazine typesetting. A large quotation mark, the quote
// uncovered line by line behind a mask, a marker drawn under it, then the
// attribution and the credit.
import type { DesignFrame } from "../design-frame";
import { Entrance, TextBox, typedShare } from "../frame-parts";
import { num, pictureFont } from "../svg-numbers";
import { typedLines } from "../text-layout";
import { Credit, DesignRoot, DrawnPath, familyLook, fontSize, OverVideo, textBlockHeight, balancedLines } from "./family-kit";
import { signatureMoves } from "./signature-moves";

export function QuoteDesign({ frame }: { frame: DesignFrame }) {
    const look = familyLook(frame);
    const { beat } = signatureMoves(frame);
    const { params, H, tall, ids } = frame;
    const [x, width] = tall ? [100, 1000] : [150, 900];
    const size = fontSize(frame, tall ? 110 : 68);
    const lines = typedLines(balancedLines(params.text, size, width, 4), typedShare(frame, 0));
    const lineGap = 1.3 * size;
    const markSize = tall ? 300 : 220;
    const subSize = fontSize(frame, tall ? 40 : 30);
    const subHeight = textBlockHeight(params.subtitle, subSize, width, 2);
    const quoteTop = markSize * 0.5;
    const height = quoteTop + lines.length * lineGap + 50 + subHeight + (params.source ? 56 : 0);
    const top = Math.max(50, (H - height) / 2);
    const markY = top + quoteTop + lines.length * lineGap + 24;
    const still = params.motion.entrance === "none";
    return (
        <DesignRoot frame={frame}>
            <OverVideo look={look} box={{ x: x - 50, y: top - 30, width: width + 100, height: height + 60 }} radius={params.radius} progress={beat(0)} />
            <Entrance frame={frame} name="mark" progress={beat(0)} pivot={[x + markSize * 0.25, top + markSize * 0.3]}>
                <text x={x - 8} y={num(top + markSize * 0.72)} fontSize={markSize} fontWeight={800} fill={look.accent} {...pictureFont}>
                    “
                </text>
            </Entrance>
            {lines.map((line, index) => {
                const shown = still ? 1 : beat(index + 0.6);
                const clip = ids(`quote-line-${index}`);
                const lineTop = top + quoteTop + index * lineGap;
                if (shown <= 0) return null;
                return (
                    <g key={index} clipPath={`url(#${clip})`} data-part="line">
                        <clipPath id={clip}>
                            <rect x={x - 10} y={num(lineTop)} width={num((width + size + 20) * shown)} height={num(lineGap)} />
                        </clipPath>
                        <TextBox text={line} x={x} y={lineTop + size} width={width + size} size={size} weight={700} fill={look.ink} maxLines={1} />
                    </g>
                );
            })}
            <DrawnPath d={`M${x} ${num(markY)} L${x + 180} ${num(markY)}`} progress={beat(lines.length + 0.6)} stroke={look.accent} width={8} />
            {params.subtitle && (
                <Entrance frame={frame} name="attribution" progress={beat(lines.length + 1.2)}>
                    <TextBox
                        text={params.subtitle}
                        x={x}
                        y={markY + 36 + subSize * 0.95}
                        width={width}
                        size={subSize}
                        weight={600}
                        fill={look.muted}
                        maxLines={2}
                    />
                </Entrance>
            )}
            <Credit frame={frame} look={look} x={x} y={top + height - 10} width={width} progress={beat(lines.length + 2)} />
        </DesignRoot>
    );
}
