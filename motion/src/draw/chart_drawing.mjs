// Bar, line and donut charts, shared by the chart templates and the "chart"
// element of custom scenes. A chart draws in its own box at the origin;
// `grown(i)` says how far point i has grown (0 to 1), so the caller decides
// whether the points grow together, one after another or on staggered beats.

import { drawnPath, escapeXml, num, tag } from './svg_text.mjs';
import { TEXT_FAMILY, fittedLine } from './text_lines.mjs';

const clamp01 = (value) => Math.min(1, Math.max(0, value));

// Growth of point i when the points appear one after another over `reveal`,
// each taking its share of the weights (donut sectors sweep by their values).
export function sequentialGrowth(reveal, weights) {
    const total = weights.reduce((sum, weight) => sum + weight, 0) || 1;
    const starts = [];
    weights.reduce((sum, weight) => { starts.push(sum / total); return sum + weight; }, 0);
    return (i) => {
        const share = weights[i] / total;
        if (share <= 0) return reveal >= starts[i] ? 1 : 0;
        return clamp01((reveal - starts[i]) / share);
    };
}

function hexToHsl(hex) {
    const [r, g, b] = [1, 3, 5].map((at) => Number.parseInt(hex.slice(at, at + 2), 16) / 255);
    const max = Math.max(r, g, b);
    const min = Math.min(r, g, b);
    const l = (max + min) / 2;
    if (max === min) return [0, 0, l];
    const d = max - min;
    const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    const h = max === r ? (g - b) / d + (g < b ? 6 : 0) : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
    return [h * 60, s, l];
}

function hslToHex([h, s, l]) {
    const k = (n) => (n + h / 30) % 12;
    const a = s * Math.min(l, 1 - l);
    const channel = (n) => Math.round(255 * (l - a * Math.max(-1, Math.min(k(n) - 3, 9 - k(n), 1))));
    return `#${[0, 8, 4].map((n) => channel(n).toString(16).padStart(2, '0')).join('')}`;
}

// Colours of a series that has no colours of its own: neighbouring hues of the base.
export function seriesColor(base, index, count) {
    if (index === 0) return base;
    const [h, s, l] = hexToHsl(base);
    const step = Math.min(60, 300 / Math.max(1, count));
    const lightness = Math.min(0.85, Math.max(0.2, l + (index % 2 ? -0.08 : 0.04)));
    return hslToHex([(h + index * step) % 360, Math.max(s, 0.35), lightness]);
}

function label(text, { x, y, size, anchor = 'middle', color, weight = 700, opacity }) {
    return tag('text', { x, y: y + 0.35 * size, 'font-family': TEXT_FAMILY, 'font-size': size, 'font-weight': weight,
        fill: color, 'fill-opacity': opacity === undefined || opacity >= 1 ? undefined : opacity, 'text-anchor': anchor },
    escapeXml(text));
}

function fitted(text, size, width, options) {
    const line = fittedLine(text, size, width);
    return label(line.text, { ...options, size: line.fontSize });
}

// The value axis of bars and lines: where each value sits, and the zero line.
function valueFrame(chart, { top, bottom }) {
    const { min, max } = chart.range;
    const y = (value) => top + ((max - value) / (max - min)) * (bottom - top);
    const base = Math.min(max, Math.max(min, 0));
    return { y, base, baseY: y(base) };
}

function grid(chart, { width, top, bottom, baseY }) {
    const thin = Math.max(1, chart.fontSize * 0.06);
    let svg = '';
    for (let k = 0; k <= 4; k += 1) {
        const y = top + ((bottom - top) * k) / 4;
        svg += tag('line', { x1: 0, y1: y, x2: width, y2: y, stroke: chart.gridColor, 'stroke-width': thin });
    }
    return svg + tag('line', { x1: 0, y1: baseY, x2: width, y2: baseY, stroke: chart.textColor, 'stroke-opacity': 0.55,
        'stroke-width': thin * 2 });
}

function plotBox(chart, width, height) {
    const fs = chart.fontSize;
    const labels = chart.points.length > 0 && width / chart.points.length >= fs * 0.9;
    const below = chart.range.min < 0 && chart.showValues ? fs * 1.3 : fs * 0.3;
    const top = chart.showValues ? fs * 1.3 : fs * 0.4;
    const bottom = Math.max(top + 1, height - (labels ? fs * 1.6 : 0) - below);
    return { top, bottom, labels, slot: width / Math.max(1, chart.points.length) };
}

function categoryLabels(chart, { slot, labels }, height, opacityOf = () => 1) {
    if (!labels) return '';
    return chart.points.map((point, i) => fitted(point.label, chart.fontSize, slot * 0.94, {
        x: (i + 0.5) * slot, y: height - chart.fontSize * 0.8, color: chart.textColor, weight: 400, opacity: opacityOf(i),
    })).join('');
}

function valueLabel(chart, value, { x, y, below, opacity }) {
    if (!chart.showValues || opacity <= 0) return '';
    const fs = chart.fontSize;
    return label(chart.valueText(value), { x, y: below ? y + fs * 0.75 : y - fs * 0.7, size: fs * 0.92,
        color: chart.textColor, opacity: Math.min(1, opacity * 2) });
}

function bars(chart, width, height) {
    const box = plotBox(chart, width, height);
    const frame = valueFrame(chart, box);
    const fs = chart.fontSize;
    const barWidth = Math.min(box.slot * 0.64, fs * 7);
    let svg = grid(chart, { width, ...box, baseY: frame.baseY });
    const tops = [];
    chart.points.forEach((point, i) => {
        const g = clamp01(chart.grown(i));
        const shown = frame.base + (point.value - frame.base) * g;
        const end = frame.y(shown);
        const x = (i + 0.5) * box.slot - barWidth / 2;
        const down = point.value < frame.base;
        tops.push({ x: x + barWidth / 2, y: frame.y(point.value) });
        if (g > 0) {
            svg += tag('rect', { x, y: Math.min(end, frame.baseY), width: barWidth, height: Math.abs(end - frame.baseY),
                rx: Math.min(barWidth * 0.12, fs * 0.3, Math.abs(end - frame.baseY) / 2) || undefined,
                fill: point.color ?? chart.color });
        }
        svg += valueLabel(chart, shown, { x: x + barWidth / 2, y: end, below: down, opacity: g });
    });
    return { svg: svg + categoryLabels(chart, box, height), points: tops, plot: box };
}

function lines(chart, width, height) {
    const box = plotBox(chart, width, height);
    const frame = valueFrame(chart, box);
    const fs = chart.fontSize;
    const rise = chart.lineGrowth === 'rise';
    const grown = chart.points.map((_, i) => clamp01(chart.grown(i)));
    const at = chart.points.map((point, i) => ({
        x: (i + 0.5) * box.slot,
        y: frame.y(rise ? frame.base + (point.value - frame.base) * grown[i] : point.value),
    }));
    const d = at.map((p, i) => `${i ? 'L' : 'M'}${num(p.x)} ${num(p.y)}`).join(' ');
    const lengths = at.slice(1).map((p, i) => Math.hypot(p.x - at[i].x, p.y - at[i].y));
    const total = lengths.reduce((sum, length) => sum + length, 0) || 1;
    // Traced, a segment is drawn as far as the point it leads to has grown.
    const drawn = rise ? (grown.some((g) => g > 0) ? 1 : 0)
        : lengths.reduce((sum, length, i) => sum + length * grown[i + 1], 0) / total;
    // The area follows the traced line's head.
    let head = rise ? width : at[0].x;
    if (!rise) lengths.forEach((_, i) => { if (grown[i + 1] > 0) head = at[i].x + (at[i + 1].x - at[i].x) * grown[i + 1]; });
    let svg = grid(chart, { width, ...box, baseY: frame.baseY });
    if (chart.area && drawn > 0) {
        // Layered, each further area is the line pressed towards the zero line.
        const layers = Array.from({ length: chart.area === 'layered' ? 2 : 1 }, (_, k) => {
            const squeeze = 1 - k * 0.45;
            const edge = at.map((p, i) => `${i ? 'L' : 'M'}${num(p.x)} ${num(frame.baseY + (p.y - frame.baseY) * squeeze)}`).join(' ');
            const fill = chart.defs.gradient([[0, chart.color, 0.34 - k * 0.1], [1, chart.color, 0]], { x2: 0, y2: 1 });
            return tag('path', { d: `${edge} L${num(at.at(-1).x)} ${num(frame.baseY)} L${num(at[0].x)} ${num(frame.baseY)} Z`, fill });
        });
        svg += tag('g', { 'clip-path': chart.defs.clip({ x: 0, y: 0, width: head, height }) }, layers.join(''));
    }
    if (chart.glow) svg += drawnPath(d, total, drawn, { stroke: chart.color, 'stroke-width': chart.strokeWidth * 3.2, 'stroke-opacity': 0.22 });
    svg += drawnPath(d, total, drawn, { stroke: chart.color, 'stroke-width': chart.strokeWidth });
    chart.points.forEach((point, i) => {
        const g = grown[i];
        if (g <= 0) return;
        const r = Math.max(chart.strokeWidth * 1.3, fs * 0.22) * (rise ? 1 : 0.4 + 0.6 * g);
        svg += tag('circle', { cx: at[i].x, cy: at[i].y, r, fill: point.color ?? chart.color,
            stroke: chart.dotRing, 'stroke-width': chart.dotRing ? r * 0.45 : undefined });
        const shown = rise ? frame.base + (point.value - frame.base) * g : point.value;
        svg += valueLabel(chart, shown, { x: at[i].x, y: at[i].y + (point.value < frame.base ? r : -r), below: point.value < frame.base, opacity: g });
    });
    return { svg: svg + categoryLabels(chart, box, height), points: at, plot: box };
}

function sector(cx, cy, r, inner, from, to) {
    const point = (radius, angle) => {
        const a = ((angle - 90) * Math.PI) / 180;
        return `${num(cx + Math.cos(a) * radius)} ${num(cy + Math.sin(a) * radius)}`;
    };
    const sweep = to - from;
    if (sweep >= 359.999) {
        // A whole ring: two halves, since one arc cannot close on itself.
        return `${sector(cx, cy, r, inner, from, from + 180)} ${sector(cx, cy, r, inner, from + 180, from + 360)}`;
    }
    const large = sweep > 180 ? 1 : 0;
    const outer = `M${point(r, from)} A${num(r)} ${num(r)} 0 ${large} 1 ${point(r, to)}`;
    if (inner <= 0) return `${outer} L${num(cx)} ${num(cy)} Z`;
    return `${outer} L${point(inner, to)} A${num(inner)} ${num(inner)} 0 ${large} 0 ${point(inner, from)} Z`;
}

function donut(chart, width, height) {
    const fs = chart.fontSize;
    const n = chart.points.length;
    const values = chart.points.map((point) => Math.max(0, point.value));
    const total = values.reduce((sum, value) => sum + value, 0) || 1;
    const right = width >= height * 1.25;
    const columns = !right && n > 4 && width > fs * 16 ? 2 : 1;
    let rowHeight = fs * 1.55;
    let diameter;
    let legend;
    let left = 0;
    if (right) {
        diameter = Math.min(height, width * 0.5);
        rowHeight = Math.min(rowHeight, height / n);
        // Ring and legend sit together in the middle of the box.
        const legendWidth = Math.min(width - diameter - fs * 1.4, fs * 16);
        left = (width - diameter - fs * 1.4 - legendWidth) / 2;
        legend = { x: left + diameter + fs * 1.4, y: (height - rowHeight * n) / 2, width: legendWidth };
    } else {
        const rows = Math.ceil(n / columns);
        rowHeight = Math.min(rowHeight, (height * 0.45) / rows);
        diameter = Math.max(fs, Math.min(width, height - rows * rowHeight - fs));
        const legendWidth = Math.min(width, fs * 16 * columns);
        legend = { x: (width - legendWidth) / 2, y: diameter + fs, width: legendWidth };
    }
    const r = diameter / 2;
    const inner = r * chart.innerRadius;
    const [cx, cy] = right ? [left + r, height / 2] : [width / 2, r];
    let svg = tag('circle', { cx, cy, r: (r + inner) / 2, fill: 'none', stroke: chart.gridColor, 'stroke-width': Math.max(1, r - inner) });
    let start = 0;
    const colors = chart.points.map((point, i) => point.color ?? seriesColor(chart.color, i, n));
    const sectors = chart.points.map((point, i) => {
        const angle = (values[i] / total) * 360;
        const g = clamp01(chart.grown(i));
        const from = start;
        start += angle;
        if (g > 0 && angle > 0) svg += tag('path', { d: sector(cx, cy, r, inner, from, from + angle * g), fill: colors[i] });
        return { from, to: from + angle, grown: g };
    });
    const size = Math.min(fs, rowHeight / 1.45);
    const columnWidth = legend.width / columns;
    const rows = Math.ceil(n / columns);
    chart.points.forEach((point, i) => {
        const g = sectors[i].grown;
        if (g <= 0) return;
        const column = right ? 0 : Math.floor(i / rows);
        const row = right ? i : i % rows;
        const x = legend.x + column * columnWidth + (1 - g) * size;
        const y = legend.y + row * rowHeight + rowHeight / 2;
        const value = chart.showValues ? chart.legendText(point.value, values[i] / total) : '';
        const valueWidth = value ? columnWidth * 0.34 : 0;
        let entry = tag('rect', { x, y: y - size * 0.4, width: size * 0.8, height: size * 0.8, rx: size * 0.18, fill: colors[i] });
        entry += fitted(point.label, size, columnWidth - size * 1.6 - valueWidth, { x: x + size * 1.25, y, anchor: 'start', color: chart.textColor, weight: 400 });
        if (value) entry += fitted(value, size, valueWidth, { x: legend.x + (column + 1) * columnWidth - size * 0.4, y, anchor: 'end', color: chart.textColor });
        svg += tag('g', { opacity: g < 1 ? g : undefined }, entry);
    });
    return { svg, ring: { cx, cy, r, inner }, sectors, colors };
}

// `chart`: type, points ({label, value, color?}), color, textColor, gridColor,
// fontSize, strokeWidth, range ({min, max}, bars and lines), innerRadius,
// showValues, valueText(value), legendText(value, share), grown(i),
// lineGrowth ("rise" or "trace"), area (true or "layered"), glow, dotRing, and defs ({clip(box),
// gradient(stops, direction)}) for the paint servers it needs.
export function drawChart(chart, width, height) {
    switch (chart.type) {
    case 'bar':
        return bars(chart, width, height);
    case 'line':
        return lines(chart, width, height);
    default:
        return donut(chart, width, height);
    }
}
