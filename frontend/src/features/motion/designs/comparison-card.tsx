// Two (up to four) columns side by side, sliding in one after another, each
// with its name, note and a value stressed by a growing bar.
import { panelBox, type DesignFrame } from "../design-frame";
import { Entrance, Panel, TextBox, typedShare } from "../frame-parts";
import { num, pictureFont } from "../svg-numbers";
import { groupedNumber } from "../text-layout";
import { contentTop, PanelHead, textScale } from "./design-kit";

export function ComparisonCardDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette } = frame;
    const { top, height } = panelBox(frame);
    const items = params.items;
    const gap = 24;
    // Tall pictures stack the columns when there are more than two.
    const stacked = frame.tall && items.length > 2;
    const across = stacked ? 1 : items.length;
    const first = contentTop(frame, false) + 10;
    const bottom = top + height - 40;
    const columnWidth = (960 - gap * (across - 1)) / across;
    const cellHeight = stacked ? (bottom - first - gap * (items.length - 1)) / items.length : bottom - first;
    const scale = textScale(frame) * Math.min(1, columnWidth / 300);
    const most = Math.max(1, ...items.map((item) => item.value));
    return (
        <g data-design="comparison-card">
            <Entrance frame={frame} name="panel" progress={frame.progress(0)}>
                <Panel frame={frame} />
            </Entrance>
            <PanelHead frame={frame} subtitle={false} />
            {items.map((item, index) => {
                const x = 120 + (stacked ? 0 : index * (columnWidth + gap));
                const y = first + (stacked ? index * (cellHeight + gap) : 0);
                const grow = frame.progress(1 + index, params.motion.enterDuration * 0.5);
                const lead = item.value === most;
                const valueSize = Math.min(72 * scale, cellHeight * 0.3);
                return (
                    <Entrance key={index} frame={frame} name={`column-${index}`} progress={frame.progress(1 + index)}>
                        <g data-item={index}>
                            <rect
                                x={num(x)}
                                y={num(y)}
                                width={num(columnWidth)}
                                height={num(cellHeight)}
                                rx={params.radius / 2}
                                fill={lead ? params.accent : palette.background}
                                fillOpacity={lead ? 0.18 : 0.6}
                                stroke={lead ? params.accent : palette.line}
                                strokeWidth={2}
                            />
                            <TextBox
                                text={item.label}
                                x={x + 28}
                                y={y + 50 * scale}
                                width={columnWidth - 56}
                                size={32 * scale}
                                weight={750}
                                fill={palette.ink}
                                maxLines={1}
                                typed={typedShare(frame, 1 + index)}
                            />
                            {item.detail && (
                                <TextBox
                                    text={item.detail}
                                    x={x + 28}
                                    y={y + 92 * scale}
                                    width={columnWidth - 56}
                                    size={22 * scale}
                                    fill={palette.muted}
                                    maxLines={stacked ? 1 : 2}
                                />
                            )}
                            <text
                                x={num(x + 28)}
                                y={num(y + cellHeight - 56)}
                                fontSize={num(valueSize)}
                                fontWeight={800}
                                fill={lead ? palette.ink : palette.muted}
                                {...pictureFont}
                            >
                                {groupedNumber(item.value * grow, 0)}
                            </text>
                            <rect x={num(x + 28)} y={num(y + cellHeight - 36)} width={num(columnWidth - 56)} height={10} rx={5} fill={palette.line} />
                            <rect
                                x={num(x + 28)}
                                y={num(y + cellHeight - 36)}
                                width={num((columnWidth - 56) * (item.value / most) * grow)}
                                height={10}
                                rx={5}
                                fill={params.accent}
                            />
                        </g>
                    </Entrance>
                );
            })}
        </g>
    );
}
