// A conversation: each message's avatar pops in, then its bubble opens.
// The first speaker talks from the left, everyone else from the right.
import type { DesignFrame } from "../design-frame";
import { Entrance, Panel, TextBox, typedShare } from "../frame-parts";
import { num, pictureFont } from "../svg-numbers";
import { templateTextLines } from "../text-layout";
import { initialOf, PanelHead, textScale } from "./design-kit";
import { rowLayout } from "./item-rows";

export function ChatBubblesDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette } = frame;
    const { rowTop, gap } = rowLayout(frame);
    const first = params.items[0]?.label;
    const scale = textScale(frame);
    return (
        <g data-design="chat-bubbles">
            <Entrance frame={frame} name="panel" progress={frame.progress(0)}>
                <Panel frame={frame} />
            </Entrance>
            <PanelHead frame={frame} subtitle={false} />
            {params.items.map((item, index) => {
                const mine = item.label !== first;
                const avatar = Math.min(28 * scale, gap * 0.3);
                const size = Math.min(26 * scale, gap * 0.3);
                const text = item.detail || item.label;
                const lines = templateTextLines(text, size, 620, 1);
                const bubbleWidth = Math.min(
                    680,
                    Math.max(120, [...lines[0]].reduce((sum, c) => sum + ((c.codePointAt(0) ?? 0) < 256 ? 0.57 : 1), 0) * size + 48),
                );
                const cy = rowTop(index) + gap / 2;
                const ax = mine ? 1080 - avatar : 120 + avatar;
                const bx = mine ? ax - avatar - 20 - bubbleWidth : ax + avatar + 20;
                const bubbleHeight = Math.min(gap * 0.62, size * 2.1);
                const pop = frame.progress(1 + index);
                const open = frame.progress(1 + index, 0.15);
                return (
                    <g key={index} data-item={index}>
                        <Entrance frame={frame} name={`avatar-${index}`} progress={pop} pivot={[ax, cy]}>
                            <circle cx={num(ax)} cy={num(cy)} r={num(avatar)} fill={mine ? params.accent : palette.secondary} />
                            <text
                                x={num(ax)}
                                y={num(cy + avatar * 0.36)}
                                textAnchor="middle"
                                fontSize={num(avatar)}
                                fontWeight={700}
                                fill="#182625"
                                {...pictureFont}
                            >
                                {initialOf(item.label)}
                            </text>
                        </Entrance>
                        <Entrance frame={frame} name={`bubble-${index}`} progress={open} pivot={[mine ? bx + bubbleWidth : bx, cy]}>
                            <rect
                                x={num(bx)}
                                y={num(cy - bubbleHeight / 2)}
                                width={num(bubbleWidth)}
                                height={num(bubbleHeight)}
                                rx={num(Math.min(bubbleHeight / 2, 22))}
                                fill={mine ? params.accent : palette.background}
                                stroke={mine ? "none" : palette.line}
                                strokeWidth={1.5}
                            />
                            <TextBox
                                text={text}
                                x={bx + 24}
                                y={cy + size * 0.35}
                                width={bubbleWidth - 40}
                                size={size}
                                fill={mine ? "#182625" : palette.ink}
                                maxLines={1}
                                typed={typedShare(frame, 1 + index)}
                            />
                        </Entrance>
                    </g>
                );
            })}
        </g>
    );
}
