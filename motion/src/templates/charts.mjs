// Charts of the items: bar-chart, line-chart, donut-chart, signature-chart.
// The drawing is the custom scenes' chart drawing, fed with the items and
// timed by the motion record.

import { drawChart, sequentialGrowth } from '../draw/chart_drawing.mjs';
import { countedValue, formatNumber, ownDecimals } from '../draw/number_text.mjs';
import { num, tag } from '../draw/svg_text.mjs';
import { figureText, headedBody, overVideo, sourceLine } from './blocks.mjs';

// The chart record of a template: items as points, the palette's colours,
// values with the decimals the items need.
function itemChart(f, type, growth, extra = {}) {
    const items = f.params.items;
    const decimals = Math.max(...items.map((item) => ownDecimals(item.value)));
    const values = items.map((item) => item.value);
    return {
        type,
        points: items.map((item) => ({ label: item.label, value: item.value })),
        color: f.colors.accent,
        textColor: f.colors.ink,
        gridColor: f.colors.line,
        fontSize: f.px(f.portrait ? 34 : 32) * f.params.fontScale,
        strokeWidth: f.px(7),
        range: { min: 0, max: Math.max(...values) * 1.08 || 1 },
        innerRadius: 0.62,
        showValues: true,
        valueText: (value) => formatNumber(value, { decimals }),
        legendText: (_, share) => formatNumber(share * 100, { decimals: 0, suffix: '%' }),
        grown: growth,
        lineGrowth: 'trace',
        defs: { clip: (box) => f.clipRect(box), gradient: (stops, direction) => f.linearGradient(stops, direction) },
        ...extra,
    };
}

// The headline above, the chart in the body box, the source below; over
// video all of it stands on one panel.
function chartCard(f, draw) {
    const { head, body, align, ground } = headedBody(f, { size: 80, subSize: 36 });
    const chart = draw(body);
    return overVideo(f, ground, f.beat(0)) +
        head.svg + tag('g', { transform: `translate(${num(body.x)} ${num(body.y)})` }, chart) +
        sourceLine(f, { x: body.x, y: body.y + body.height, width: body.width, align, beat: 4 });
}

// Growth of every item on its own staggered beat.
const staggered = (f, delay = f.motion.enterDuration * 0.6) => (i) =>
    f.phase(delay + i * f.motion.stagger, f.motion.enterDuration * 1.3, f.motion.easing);

// One sweep over all items, each taking its share: `weights` sets the shares.
const swept = (f, weights, delay = f.motion.enterDuration * 0.6) =>
    sequentialGrowth(f.phase(delay, f.motion.counterDuration, 'cubic'), weights);

export function barChart(f) {
    return chartCard(f, (box) => drawChart(itemChart(f, 'bar', staggered(f)), box.width, box.height).svg);
}

export function lineChart(f) {
    return chartCard(f, (box) => drawChart(itemChart(f, 'line', swept(f, f.params.items.map(() => 1)),
        { area: true, dotRing: f.colors.ground }), box.width, box.height).svg);
}

// Sectors sweep round in turn, the legend rows opening with them; the middle
// names the largest share.
export function donutChart(f) {
    return chartCard(f, (box) => {
        const values = f.params.items.map((item) => item.value);
        const chart = itemChart(f, 'donut', swept(f, values));
        const drawn = drawChart(chart, box.width, box.height);
        const { cx, cy, inner } = drawn.ring;
        const total = values.reduce((sum, value) => sum + value, 0);
        const largest = values.indexOf(Math.max(...values));
        const share = f.counter(f.motion.enterDuration * 0.6);
        const middle = figureText(f, { now: formatNumber(countedValue(0, (values[largest] / total) * 100, share), { suffix: '%' }),
            final: formatNumber((values[largest] / total) * 100, { suffix: '%' }), x: cx - inner * 0.8, y: cy - inner * 0.5,
            width: inner * 1.6, size: 110, align: 'center', color: f.colors.ink });
        const name = f.text({ text: f.params.items[largest].label, x: cx - inner * 0.8, y: cy + inner * 0.22, width: inner * 1.6, size: 30, weight: 400, align: 'center', maxLines: 1, color: f.colors.muted });
        return drawn.svg + tag('g', { opacity: share > 0 ? Math.min(1, share * 3) : 0 }, middle.svg + name.svg);
    });
}

// A trail of light drawn point by point over layered areas; the end point
// is brought into focus with its value once the trail arrives.
export function signatureChart(f) {
    return chartCard(f, (box) => {
        const items = f.params.items;
        const growth = swept(f, items.map(() => 1));
        const chart = itemChart(f, 'line', growth, { area: 'layered', glow: true, dotRing: f.colors.ground, showValues: false,
            strokeWidth: f.px(9), gridColor: f.colors.line });
        // Room above the trail for the end point's callout.
        const headroom = f.px(150);
        const drawn = drawChart(chart, box.width, box.height - headroom);
        const end = { x: drawn.points.at(-1).x, y: drawn.points.at(-1).y + headroom };
        const focus = f.phase(f.motion.enterDuration * 0.6 + f.motion.counterDuration, f.motion.enterDuration, 'cubic');
        const trail = tag('g', { transform: `translate(0 ${num(headroom)})` }, drawn.svg);
        if (focus <= 0) return trail;
        const last = items.at(-1);
        const value = formatNumber(last.value, { decimals: ownDecimals(last.value) });
        const pulse = tag('circle', { cx: end.x, cy: end.y, r: f.px(22 + 30 * focus), fill: f.colors.accent, 'fill-opacity': 0.25 * focus }) +
            tag('circle', { cx: end.x, cy: end.y, r: f.px(14), fill: f.colors.accent });
        const labelWidth = Math.min(box.width * 0.4, f.px(360));
        // Above the end point, beside it where there is room, else before it.
        const lx = end.x + f.px(36) + labelWidth <= box.width ? end.x + f.px(36) : Math.max(0, end.x - f.px(36) - labelWidth);
        const ly = Math.max(0, end.y - f.px(160));
        const tagBox = tag('rect', { x: lx, y: ly, width: labelWidth, height: f.px(116), rx: f.px(14), fill: f.colors.accent }) +
            figureText(f, { now: value, final: value, x: lx + f.px(20), y: ly + f.px(8), width: labelWidth - f.px(40), size: 64, color: f.colors.onAccent }).svg +
            f.text({ text: last.label, x: lx + f.px(20), y: ly + f.px(74), width: labelWidth - f.px(40), size: 24, weight: 400, maxLines: 1, color: f.colors.onAccent }).svg;
        return trail + pulse + tag('g', { opacity: focus }, tagBox);
    });
}
