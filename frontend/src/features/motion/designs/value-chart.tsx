// Items on a value axis. The bar chart grows its bars one after another
// and then shows their values; the line chart draws its line across the
// points, each value appearing as the line reaches it.
import { panelBox, type DesignFrame } from "../design-frame";
import { Entrance, Panel, SourceLine } from "../frame-parts";
import { num, pictureFont } from "../svg-numbers";
import { groupedNumber } from "../text-layout";
import { contentTop, DrawnPath, PanelHead, textScale } from "./design-kit";

export function ValueChartDesign({ frame }: { frame: DesignFrame }) {
    const { params, palette, template } = frame;
    const line = template.id === "line-chart";
    const { top, height } = panelBox(frame);
    const items = params.items;
    const count = items.length;
    const scale = textScale(frame);
    const label = 22 * scale * Math.min(1, 8 / Math.max(4, count) + 0.2);
    const plot = { left: 170, right: 1070, top: contentTop(frame, false) + 50 * scale, bottom: top + height - (params.source ? 70 : 40) - label * 1.8 };
    const most = Math.max(1, ...items.map((item) => item.value));
    const yOf = (value: number) => plot.bottom - ((plot.bottom - plot.top) * value) / most;
    const slot = (plot.right - plot.left) / count;
    const xOf = (i: number) => plot.left + slot * (i + 0.5);
    const drawn = frame.progress(1, 0, params.motion.enterDuration + count * params.motion.stagger);
    const points = items.map((item, index) => `${num(xOf(index))} ${num(yOf(item.value))}`);
    return (
        <g data-design={template.id}>
            <Entrance frame={frame} name="panel" progress={frame.progress(0)}>
                <Panel frame={frame} />
            </Entrance>
            <PanelHead frame={frame} subtitle={false} />
            <Entrance frame={frame} name="grid" progress={frame.progress(0, 0.1)}>
                <g data-part="grid">
                    {[0, 0.25, 0.5, 0.75, 1].map((share) => (
                        <g key={share}>
                            <line
                                x1={plot.left}
                                x2={plot.right}
                                y1={num(yOf(most * share))}
                                y2={num(yOf(most * share))}
                                stroke={palette.line}
                                strokeWidth={share === 0 ? 2 : 1}
                            />
                            <text
                                x={plot.left - 14}
                                y={num(yOf(most * share) + 7)}
                                textAnchor="end"
                                fontSize={num(18 * scale)}
                                fill={palette.muted}
                                {...pictureFont}
                            >
                                {groupedNumber(most * share, 0)}
                            </text>
                        </g>
                    ))}
                </g>
            </Entrance>
            {line && drawn > 0 && (
                <g>
                    <clipPath id={frame.ids("line-area")}>
                        <rect x={plot.left} y={num(plot.top - 20)} width={num((plot.right - plot.left) * drawn)} height={num(plot.bottom - plot.top + 20)} />
                    </clipPath>
                    <path
                        d={`M ${num(xOf(0))} ${num(plot.bottom)} L ${points.join(" L ")} L ${num(xOf(count - 1))} ${num(plot.bottom)} Z`}
                        fill={params.accent}
                        fillOpacity={0.16}
                        clipPath={`url(#${frame.ids("line-area")})`}
                    />
                    <DrawnPath d={`M ${points.join(" L ")}`} share={drawn} stroke={params.accent} width={6} />
                </g>
            )}
            {items.map((item, index) => {
                // A bar grows in its own turn; a point shows once the line has reached it.
                const grow = line ? (drawn > 0 && drawn >= index / Math.max(1, count - 1) ? 1 : 0) : frame.progress(1 + index, 0.1);
                const x = xOf(index);
                const y = plot.bottom - (plot.bottom - yOf(item.value)) * grow;
                return (
                    <g key={index} data-item={index}>
                        {line ? (
                            grow > 0 && <circle cx={num(x)} cy={num(y)} r={9} fill={palette.panel} stroke={params.accent} strokeWidth={5} />
                        ) : (
                            <rect
                                x={num(x - slot * 0.3)}
                                y={num(y)}
                                width={num(slot * 0.6)}
                                height={num(plot.bottom - y)}
                                rx={Math.min(8, params.radius / 2)}
                                fill={params.accent}
                                fillOpacity={item.value === most ? 1 : 0.72}
                            />
                        )}
                        {grow > 0 && (
                            <text
                                x={num(x)}
                                y={num(y - 18)}
                                textAnchor="middle"
                                fontSize={num(label * 1.05)}
                                fontWeight={750}
                                fill={palette.ink}
                                opacity={num(line ? 1 : frame.progress(1 + index, 0.5))}
                                {...pictureFont}
                            >
                                {groupedNumber(item.value, 0)}
                            </text>
                        )}
                        <text
                            x={num(x)}
                            y={num(plot.bottom + label * 1.5)}
                            textAnchor="middle"
                            fontSize={num(label)}
                            fill={palette.muted}
                            opacity={num(frame.progress(0, 0.1))}
                            {...pictureFont}
                        >
                            {item.label}
                        </text>
                    </g>
                );
            })}
            <SourceLine frame={frame} i={count + 1} />
        </g>
    );
}
