// Shares of a whole: the ring's segments sweep clockwise from twelve o'clock
// one after another, and the legend lists each share beside its colour.
import { panelBox, type DesignFrame } from "../design-frame";
import { seriesColour } from "../chart-colours";
import { Entrance, Panel, SourceLine, TextBox } from "../frame-parts";
import { num, pictureFont } from "../svg-numbers";
import { contentTop, DrawnPath, PanelHead, textScale } from "./design-kit";

export function DonutChartDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette } = frame;
    const { top, height } = panelBox(frame);
    const items = params.items;
    const scale = textScale(frame);
    const total = items.reduce((sum, item) => sum + item.value, 0) || 1;
    const first = contentTop(frame, false);
    const bottom = top + height - (params.source ? 60 : 30);
    // The panel is as wide in tall pictures, only higher: the ring stays left of its legend, larger.
    const radius = Math.min(frame.tall ? 210 : 170, (bottom - first) / 2 - 20);
    const [cx, cy] = [340, (first + bottom) / 2];
    const legendX = 620;
    const legendTop = first + 20;
    const rowGap = Math.min(56 * scale, (bottom - legendTop) / Math.max(1, items.length));
    const sweep = frame.progress(1, 0, params.motion.enterDuration * 2);
    const thickness = radius * 0.38;
    const starts = items.map((_, index) => items.slice(0, index).reduce((sum, item) => sum + item.value, 0) / total);
    return (
        <g data-design="donut-chart">
            <Entrance frame={frame} name="panel" progress={frame.progress(0)}>
                <Panel frame={frame} />
            </Entrance>
            <PanelHead frame={frame} subtitle={false} />
            <circle cx={cx} cy={num(cy)} r={num(radius)} fill="none" stroke={palette.line} strokeWidth={num(thickness)} opacity={num(frame.progress(0, 0.1))} />
            {items.map((item, index) => {
                const share = item.value / total;
                const start = starts[index];
                const drawn = share > 0 ? Math.min(1, Math.max(0, (sweep - start) / share)) : 0;
                const colour = seriesColour(params.accent, index, items.length);
                const turn = start * 360 - 90;
                const rowY = legendTop + index * rowGap + rowGap * 0.6;
                return (
                    <g key={index} data-item={index}>
                        <g transform={`rotate(${num(turn)} ${cx} ${num(cy)})`}>
                            <DrawnPath d={arcOf(cx, cy, radius, share)} share={drawn} stroke={colour} width={thickness} cap="butt" />
                        </g>
                        <Entrance frame={frame} name={`legend-${index}`} progress={frame.progress(2 + index)}>
                            <rect x={legendX} y={num(rowY - 18 * scale)} width={num(22 * scale)} height={num(22 * scale)} rx={4} fill={colour} />
                            <TextBox
                                text={item.label}
                                x={legendX + 40 * scale}
                                y={rowY}
                                width={240 * scale}
                                size={Math.min(26 * scale, rowGap * 0.5)}
                                weight={600}
                                fill={palette.ink}
                                maxLines={1}
                            />
                            <text
                                x={legendX + 450}
                                y={num(rowY)}
                                textAnchor="end"
                                fontSize={num(Math.min(26 * scale, rowGap * 0.5))}
                                fontWeight={750}
                                fill={palette.ink}
                                {...pictureFont}
                            >
                                {Math.round(share * 100)}%
                            </text>
                        </Entrance>
                    </g>
                );
            })}
            <text
                x={cx}
                y={num(cy + 14 * scale)}
                textAnchor="middle"
                fontSize={num(40 * scale)}
                fontWeight={800}
                fill={palette.ink}
                opacity={num(frame.progress(2))}
                {...pictureFont}
            >
                {items.length}
                <tspan fontSize={num(20 * scale)} fill={palette.muted}>
                    {" 项"}
                </tspan>
            </text>
            <SourceLine frame={frame} i={items.length + 2} />
        </g>
    );
}

/** An arc of `share` of a turn on radius r, starting at three o'clock (the caller turns it into place). */
function arcOf(cx: number, cy: number, r: number, share: number): string {
    const angle = Math.min(share, 0.9999) * 2 * Math.PI;
    return `M ${num(cx + r)} ${num(cy)} A ${num(r)} ${num(r)} 0 ${share > 0.5 ? 1 : 0} 1 ${num(cx + r * Math.cos(angle))} ${num(cy + r * Math.sin(angle))}`;
}
