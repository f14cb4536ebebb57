// motion-metrics: independent metrics, each with its own unit, in a main and
// secondary layout; the cards open one after another, the figures count, and
// the main one is brought into focus once all have counted.
import type { DesignFrame } from "../design-frame";
import { Entrance, TextBox } from "../frame-parts";
import { contemporaryTiming } from "../motion-progress";
import { num, pictureFont } from "../svg-numbers";
import { groupedNumber } from "../text-layout";
import { clamp01, Credit, DesignRoot, familyLook, fontSize, headline, ItemGroup, lineWidth, OverVideo, textBlockHeight } from "./family-kit";

interface Card {
    x: number;
    y: number;
    width: number;
    height: number;
}

/** The main card and the others: side by side when wide, the main one on top when tall. */
function cardsFor(count: number, body: Card, tall: boolean): Card[] {
    const gap = 24;
    if (count === 1) return [body];
    const others = count - 1;
    if (tall) {
        const mainHeight = (body.height - gap) * 0.5;
        const otherHeight = (body.height - mainHeight - gap * others) / others;
        return [
            { ...body, height: mainHeight },
            ...Array.from({ length: others }, (_, i) => ({ ...body, y: body.y + mainHeight + gap + i * (otherHeight + gap), height: otherHeight })),
        ];
    }
    const mainWidth = (body.width - gap) * 0.56;
    const otherHeight = (body.height - gap * (others - 1)) / others;
    return [
        { ...body, width: mainWidth },
        ...Array.from({ length: others }, (_, i) => ({
            x: body.x + mainWidth + gap,
            y: body.y + i * (otherHeight + gap),
            width: body.width - mainWidth - gap,
            height: otherHeight,
        })),
    ];
}

export function MetricsDesign({ frame }: { frame: DesignFrame }) {
    const look = familyLook(frame);
    const timing = contemporaryTiming(frame.clock);
    const { params, H, tall } = frame;
    const { motion } = params;
    const size = fontSize(frame, tall ? 64 : 44);
    const subSize = fontSize(frame, tall ? 30 : 22);
    const headHeight = textBlockHeight(params.text, size, 1000, 2) + (params.subtitle ? size * 0.2 + textBlockHeight(params.subtitle, subSize, 1000, 2) : 0);
    const top = tall ? Math.max(90, H * 0.12) : 56;
    const sourceRoom = params.source ? 48 : 8;
    const bodyTop = top + headHeight + (tall ? 56 : 28);
    const bodyBottom = tall ? Math.min(H - 110, bodyTop + 1300) : H - 40 - sourceRoom;
    const body = { x: 100, y: bodyTop, width: 1000, height: bodyBottom - bodyTop };
    const cards = cardsFor(params.items.length, body, tall);
    // Focus follows the last counter: it starts once every card has counted.
    const counted = 1.2 + (params.items.length - 1) * 0.5 * (motion.stagger / 0.22) + motion.counterDuration / timing.unit;
    const focus = timing.progress(counted);
    const counter = (index: number) => {
        if (motion.entrance === "none") return 1;
        const q = clamp01((timing.phase - 1 - index * 0.5 * (motion.stagger / 0.22)) / (motion.counterDuration / timing.unit));
        return motion.easing === "linear" ? q : 1 - (1 - q) ** 3;
    };
    const head = headline(frame, look, { x: 100, y: top, width: 1000, size, subSize, progress: [timing.progress(0), timing.progress(0.5)] });
    return (
        <DesignRoot frame={frame}>
            <OverVideo
                look={look}
                box={{ x: 72, y: top - 28, width: 1056, height: bodyBottom - top + 28 + sourceRoom + 8 }}
                radius={params.radius}
                progress={timing.progress(0)}
            />
            {head.node}
            {params.items.map((item, index) => {
                const card = cards[index];
                const main = index === 0;
                const pad = main ? 36 : 26;
                const lit = main ? focus : 0;
                const onLit = lit >= 0.5;
                const figureSize = Math.min(card.height * (main ? 0.42 : 0.5), fontSize(frame, main ? 120 : 68));
                const final = groupedNumber(item.value, 0);
                // The figure's size comes from its final text, so it does not jump while it counts.
                const fitted = Math.min(
                    figureSize,
                    (card.width - 2 * pad) / Math.max(1, (lineWidth(final, 1) + (item.detail ? 0.2 + lineWidth(item.detail, 0.4) : 0)) * 1.05),
                );
                const now = groupedNumber(Math.round(item.value * counter(index)), 0);
                const baseline = card.y + card.height - pad;
                const labelSize = fontSize(frame, main ? 30 : 22);
                return (
                    <ItemGroup key={index} index={index}>
                        <Entrance frame={frame} name={`metric-${index}`} progress={timing.progress(0.6 + index * 0.5 * (motion.stagger / 0.22))}>
                            <rect
                                x={num(card.x)}
                                y={num(card.y)}
                                width={num(card.width)}
                                height={num(card.height)}
                                rx={params.radius}
                                fill={look.surface}
                                stroke={look.line}
                                strokeWidth={1.5}
                            />
                            {lit > 0 && (
                                <rect
                                    x={num(card.x)}
                                    y={num(card.y)}
                                    width={num(card.width)}
                                    height={num(card.height * lit)}
                                    rx={params.radius}
                                    fill={look.accent}
                                />
                            )}
                            <TextBox
                                text={item.label}
                                x={card.x + pad}
                                y={card.y + pad + labelSize * 0.9}
                                width={card.width - 2 * pad}
                                size={labelSize}
                                weight={600}
                                fill={onLit ? look.onAccent : look.muted}
                                maxLines={1}
                            />
                            <rect
                                x={num(card.x + pad)}
                                y={num(card.y + pad + labelSize * 1.35)}
                                width={main ? 80 : 48}
                                height={6}
                                rx={3}
                                fill={onLit ? look.onAccent : look.accent}
                            />
                            <text
                                x={num(card.x + pad)}
                                y={num(baseline)}
                                fontSize={num(fitted)}
                                fontWeight={800}
                                fill={onLit ? look.onAccent : main ? look.figure : look.ink}
                                {...pictureFont}
                            >
                                {now}
                                {item.detail && (
                                    <tspan fontSize={num(fitted * 0.4)} fontWeight={600} fill={onLit ? look.onAccent : look.muted} dx={num(fitted * 0.15)}>
                                        {item.detail}
                                    </tspan>
                                )}
                            </text>
                        </Entrance>
                    </ItemGroup>
                );
            })}
            <Credit frame={frame} look={look} x={100} y={bodyBottom + 34} width={1000} progress={timing.progress(2.4)} />
        </DesignRoot>
    );
}
