// The chart element of a custom scene: a donut with its legend, or bars and
// lines on a value axis, growing with the element's reveal.
import type { ChartElement } from "../../model/animation-scene";
import { chartRange } from "../../model/scene-rules";
import { seriesColour } from "./chart-colours";
import { num, pictureFont } from "./svg-numbers";
import { groupedNumber } from "./text-layout";
import { polylineLength, shareDash } from "./path-length";

const clamp01 = (value: number) => Math.min(1, Math.max(0, value));

interface ChartProps {
    chart: ChartElement;
    width: number;
    height: number;
    reveal: number;
}

const valueText = (chart: ChartElement, value: number) => `${groupedNumber(value, chart.decimals)}${chart.suffix}`;

/** A clockwise arc on radius r from `from` to `to` turns, 0 at 12 o'clock. */
function arcPath(cx: number, cy: number, r: number, from: number, to: number): string {
    const point = (turn: number) => {
        const angle = turn * 2 * Math.PI - Math.PI / 2;
        return `${num(cx + r * Math.cos(angle))} ${num(cy + r * Math.sin(angle))}`;
    };
    // One arc cannot close on itself: a whole ring is two halves.
    if (to - from >= 0.99999) return `M${point(from)} A${num(r)} ${num(r)} 0 1 1 ${point(from + 0.5)} A${num(r)} ${num(r)} 0 1 1 ${point(from)}`;
    return `M${point(from)} A${num(r)} ${num(r)} 0 ${to - from > 0.5 ? 1 : 0} 1 ${point(to)}`;
}

/** Each segment's share of the ring, where it starts (in turns from 12 o'clock) and how much of it the reveal has drawn. */
export function donutSegments(chart: ChartElement, reveal: number) {
    const total = chart.data.reduce((sum, point) => sum + point.value, 0);
    const shares = chart.data.map((point) => (total > 0 ? point.value / total : 0));
    return chart.data.map((point, index) => {
        const from = shares.slice(0, index).reduce((sum, share) => sum + share, 0);
        const share = shares[index];
        return {
            point,
            from,
            share,
            drawn: share > 0 ? clamp01((reveal - from) / share) : 0,
            colour: point.color ?? seriesColour(chart.color, index, chart.data.length),
        };
    });
}

function Donut({ chart, width, height, reveal }: ChartProps) {
    const fontSize = chart.fontSize;
    const [cx, cy] = [0.33 * width, 0.48 * height];
    const outer = Math.min(0.27 * width, 0.38 * height);
    const thickness = outer * (1 - chart.innerRadius);
    const middle = outer - thickness / 2;
    const segments = donutSegments(chart, reveal);
    return (
        <g {...pictureFont}>
            <circle cx={num(cx)} cy={num(cy)} r={num(middle)} fill="none" stroke={chart.gridColor} strokeWidth={num(thickness)} />
            {segments.map(({ from, share, drawn, colour }, index) =>
                drawn > 0 ? (
                    <path key={index} d={arcPath(cx, cy, middle, from, from + share * drawn)} fill="none" stroke={colour} strokeWidth={num(thickness)} />
                ) : null,
            )}
            {segments.map(({ point, colour }, index) => {
                const y = 0.12 * height + index * 1.6 * fontSize;
                const square = 0.45 * fontSize;
                return (
                    <g key={`legend-${index}`}>
                        <rect x={num(0.66 * width)} y={num(y - square / 2)} width={num(square)} height={num(square)} fill={colour} />
                        <text x={num(0.7 * width)} y={num(y + 0.35 * fontSize)} fontSize={fontSize} fill={chart.textColor} xmlSpace="preserve">
                            {chart.showValues ? `${point.label}  ${valueText(chart, point.value)}` : point.label}
                        </text>
                    </g>
                );
            })}
        </g>
    );
}

/** Every k-th category and the last are labelled, so that labels never crowd. */
export function labelledCategories(count: number, plotWidth: number, fontSize: number): boolean[] {
    const k = Math.ceil(count / Math.max(2, Math.floor(plotWidth / (4 * fontSize))));
    return Array.from({ length: count }, (_, index) => index % k === 0 || index === count - 1);
}

function Axes({ chart, width, height, reveal }: ChartProps) {
    const fontSize = chart.fontSize;
    const [left, right] = [Math.max(50, 3 * fontSize), width - Math.max(18, fontSize)];
    const [top, bottom] = [1.6 * fontSize, height - 2.2 * fontSize];
    const { min, max } = chartRange(chart);
    const y = (value: number) => bottom - ((value - min) / (max - min)) * (bottom - top);
    const base = Math.min(max, Math.max(min, 0));
    const n = chart.data.length;
    const slot = (right - left) / n;
    const centre = (index: number) => left + (index + 0.5) * slot;
    const colourOf = (index: number) => chart.data[index].color ?? chart.color;
    const labelled = labelledCategories(n, right - left, fontSize);
    const valueLabel = (index: number, at: number, opacity = 1) => {
        const value = chart.data[index].value;
        if (!chart.showValues) return null;
        return (
            <text
                key={`value-${index}`}
                x={num(centre(index))}
                y={num(value < 0 ? at + 0.95 * fontSize : at - 0.35 * fontSize)}
                fontSize={num(0.85 * fontSize)}
                textAnchor="middle"
                fill={chart.textColor}
                opacity={opacity < 1 ? num(opacity) : undefined}
            >
                {valueText(chart, value)}
            </text>
        );
    };
    const grown = (index: number) => clamp01(chart.sequential ? reveal * n - index : reveal);
    const points = chart.data.map((point, index) => `${num(centre(index))},${num(y(point.value))}`).join(" ");
    return (
        <g {...pictureFont}>
            {[0, 0.25, 0.5, 0.75, 1].map((share) => {
                const value = min + (max - min) * share;
                return (
                    <g key={share}>
                        <line x1={num(left)} x2={num(right)} y1={num(y(value))} y2={num(y(value))} stroke={chart.gridColor} strokeWidth={1} />
                        <text x={num(left - 10)} y={num(y(value) + 0.25 * fontSize)} fontSize={num(0.7 * fontSize)} textAnchor="end" fill={chart.textColor}>
                            {valueText(chart, value)}
                        </text>
                    </g>
                );
            })}
            <line x1={num(left)} x2={num(right)} y1={num(y(base))} y2={num(y(base))} stroke={chart.textColor} strokeWidth={2} />
            {chart.chartType === "bar"
                ? chart.data.map((point, index) => {
                      const g = grown(index);
                      if (g <= 0) return null;
                      const tip = y(base + (point.value - base) * g);
                      return (
                          <g key={index}>
                              <rect
                                  x={num(centre(index) - 0.3 * slot)}
                                  y={num(Math.min(tip, y(base)))}
                                  width={num(0.6 * slot)}
                                  height={num(Math.abs(y(base) - tip))}
                                  fill={colourOf(index)}
                              />
                              {valueLabel(index, tip, g)}
                          </g>
                      );
                  })
                : reveal > 0 && (
                      <g>
                          <polyline
                              points={points}
                              fill="none"
                              stroke={chart.color}
                              strokeWidth={chart.strokeWidth}
                              strokeLinejoin="round"
                              strokeDasharray={shareDash(polylineLength(points), reveal)}
                          />
                          {chart.data.map((point, index) =>
                              reveal >= (n > 1 ? index / (n - 1) : 0) ? (
                                  <g key={index}>
                                      <circle cx={num(centre(index))} cy={num(y(point.value))} r={num(1.25 * chart.strokeWidth)} fill={colourOf(index)} />
                                      {valueLabel(index, y(point.value) + (point.value < 0 ? 1.25 * chart.strokeWidth : -1.25 * chart.strokeWidth))}
                                  </g>
                              ) : null,
                          )}
                      </g>
                  )}
            {chart.data.map((point, index) =>
                labelled[index] ? (
                    <text
                        key={`label-${index}`}
                        x={num(centre(index))}
                        y={num(bottom + 1.9 * fontSize)}
                        fontSize={fontSize}
                        textAnchor="middle"
                        fill={chart.textColor}
                    >
                        {point.label}
                    </text>
                ) : null,
            )}
        </g>
    );
}

export function SceneChart(props: ChartProps) {
    return props.chart.chartType === "donut" ? <Donut {...props} /> : <Axes {...props} />;
}
