// Infographics: signature-contrast, signature-cause, signature-roadmap,
// numbered-points, checklist, comparison-card, flow-steps, timeline-milestones.

import { countedValue, formatNumber, ownDecimals } from '../draw/number_text.mjs';
import { num, tag } from '../draw/svg_text.mjs';
import { centred, drawnPath, figureText, headedBody, headline, heightOf, itemDetail, overVideo, panel, sourceLine } from './blocks.mjs';

// The headline, the body drawn by `draw(body)`, the source; over video one panel behind them all.
function headedCard(f, draw, { size = 80, subSize = 36 } = {}) {
    const { head, body, align, ground } = headedBody(f, { size, subSize });
    return overVideo(f, ground, f.beat(0)) +
        head.svg + draw(body) + sourceLine(f, { x: body.x, y: body.y + body.height, width: body.width, align, beat: 4 });
}

// Stations along a line: across the body when wide, down its left side when tall.
// Each has its node's centre and the box its words go in.
function stations(f, body, count, node) {
    const across = !f.portrait;
    return Array.from({ length: count }, (_, i) => {
        if (across) {
            const slot = body.width / count;
            const cx = body.x + (i + 0.5) * slot;
            const cy = body.y + Math.max(node, body.height * 0.36 - node);
            return { cx, cy, words: { x: cx - slot / 2 + f.px(12), y: cy + node + f.px(32), width: slot - f.px(24) }, align: 'center' };
        }
        const slot = body.height / count;
        const cy = body.y + (i + 0.5) * slot;
        return { cx: body.x + node, cy, words: { x: body.x + node * 2 + f.px(36), y: cy - node * 0.9, width: body.width - node * 2 - f.px(36) }, align: 'left' };
    });
}

// An item's label and detail in a box, the detail carrying the value when there is one.
function itemWords(f, item, { x, y, width }, { align = 'left', size = 42, detailSize = 30, color = f.colors.ink, muted = f.colors.muted, lines = 2 } = {}) {
    const label = f.text({ text: item.label, x, y, width, size, align, maxLines: 2, color });
    const detail = itemDetail(item);
    const more = detail ? f.text({ text: detail, x, y: y + label.height + f.px(8), width, size: detailSize, weight: 400, align, maxLines: lines, color: muted }) : null;
    return { svg: label.svg + (more?.svg ?? ''), height: label.height + (more ? more.height + f.px(8) : 0) };
}

function arrowHead(x, y, angle, size, color) {
    const a = (angle * Math.PI) / 180;
    const point = (turn) => `${num(x - Math.cos(a + turn) * size)} ${num(y - Math.sin(a + turn) * size)}`;
    return tag('path', { d: `M${point(-0.5)} L${num(x)} ${num(y)} L${point(0.5)}`, fill: 'none', stroke: color, 'stroke-width': size * 0.32, 'stroke-linecap': 'round', 'stroke-linejoin': 'round' });
}

// Two sides pushed in from opposite edges, split by a slanted cut, an arrow
// between them naming the relation; the second side carries the accent.
export function signatureContrast(f) {
    return headedCard(f, (body) => {
        const [first, second] = f.params.items;
        const cut = f.px(70);
        const across = !f.portrait;
        const half = across ? body.width / 2 : body.height / 2;
        const gap = f.px(14);
        const shapes = across
            ? [[[0, 0], [half + cut - gap, 0], [half - cut - gap, body.height], [0, body.height]],
                [[half + cut + gap, 0], [body.width, 0], [body.width, body.height], [half - cut + gap, body.height]]]
            : [[[0, 0], [body.width, 0], [body.width, half - cut - gap], [0, half + cut - gap]],
                [[0, half + cut + gap], [body.width, half - cut + gap], [body.width, body.height], [0, body.height]]];
        let svg = '';
        [first, second].forEach((item, index) => {
            if (!item) return;
            const p = f.beat(index + 1);
            const away = (1 - p) * (across ? body.width * 0.3 : body.height * 0.3) * (index ? 1 : -1);
            const points = shapes[index].map(([x, y]) => `${num(body.x + x)},${num(body.y + y)}`).join(' ');
            const fill = index ? f.colors.accent : f.colors.surface;
            const ink = index ? f.colors.onAccent : f.colors.ink;
            const pad = f.px(48);
            const words = across
                ? { x: body.x + (index ? half + cut + pad : pad), y: body.y + pad, width: half - cut - 2 * pad }
                : { x: body.x + pad, y: body.y + (index ? half + cut + pad * 0.5 : pad), width: body.width - 2 * pad };
            // The words stand in the middle of their side's height.
            const detail = itemDetail(item);
            const wordsHeight = f.px(56) + f.text({ text: item.label, ...words, size: 80, maxLines: 2 }).height +
                (detail ? f.px(20) + f.text({ text: detail, ...words, size: 42, maxLines: 3 }).height : 0);
            const sideHeight = across ? body.height : half - cut;
            words.y += Math.max(0, (sideHeight - wordsHeight) / 2 - pad);
            const tagText = f.text({ text: index ? 'B' : 'A', ...words, size: 30, maxLines: 1, color: index ? f.colors.onAccent : f.colors.accent });
            const label = f.text({ text: item.label, x: words.x, y: words.y + f.px(56), width: words.width, size: 80, maxLines: 2, color: ink });
            const more = detail ? f.text({ text: detail, x: words.x, y: words.y + f.px(56) + label.height + f.px(20), width: words.width, size: 42, weight: 400, maxLines: 3, color: ink, opacity: 0.8 }) : null;
            const content = tag('polygon', { points, fill }) + tagText.svg + label.svg + (more?.svg ?? '');
            svg += p <= 0 ? '' : tag('g', { opacity: Math.min(1, p * 1.5), transform: across ? `translate(${num(away)} 0)` : `translate(0 ${num(away)})` }, content);
        });
        // The relation: a disc on the cut with an arrow from the first side to the second.
        const relation = f.phase(f.motion.enterDuration + 2 * f.motion.stagger, f.motion.enterDuration, 'cubic');
        if (relation > 0) {
            const [cx, cy] = across ? [body.x + half, body.y + body.height / 2] : [body.x + body.width / 2, body.y + half];
            const r = f.px(54) * (0.5 + 0.5 * relation);
            const length = r * 1.1;
            const [dx, dy] = across ? [length / 2, 0] : [0, length / 2];
            svg += tag('g', { opacity: relation }, tag('circle', { cx, cy, r, fill: f.colors.ink }) +
                tag('line', { x1: cx - dx, y1: cy - dy, x2: cx + dx, y2: cy + dy, stroke: f.colors.ground, 'stroke-width': f.px(8), 'stroke-linecap': 'round' }) +
                arrowHead(cx + dx, cy + dy, across ? 0 : 90, f.px(22), f.colors.ground));
        }
        return svg;
    });
}

// A chain of nodes: each lights when the line reaching it has been drawn.
// `arrows` puts heads on the connectors; `conclusion` colours the last node.
function nodeChain(f, body, { arrows = false, conclusion = false, litFill = f.colors.ink, litMark = f.colors.ground }) {
    const items = f.params.items;
    const node = f.px(f.portrait ? 58 : 70);
    const at = stations(f, body, items.length, node);
    const step = f.motion.stagger * 2 + f.motion.enterDuration * 0.3;
    let lines = '';
    let nodes = '';
    items.forEach((item, index) => {
        const { cx, cy, words, align } = at[index];
        const lit = f.phase(index * step, f.motion.enterDuration * 0.7, 'cubic');
        if (index > 0) {
            const from = at[index - 1];
            const [x1, y1, x2, y2] = f.portrait ? [from.cx, from.cy + node + f.px(10), cx, cy - node - f.px(10)] : [from.cx + node + f.px(10), from.cy, cx - node - f.px(10), cy];
            const drawn = f.phase((index - 1) * step + f.motion.enterDuration * 0.4, step, 'linear');
            lines += drawnPath(`M${num(x1)} ${num(y1)} L${num(x2)} ${num(y2)}`, Math.hypot(x2 - x1, y2 - y1), drawn, { stroke: f.colors.muted, 'stroke-width': f.px(6) });
            if (arrows && drawn >= 1) lines += arrowHead(x2, y2, f.portrait ? 90 : 0, f.px(20), f.colors.muted);
        }
        const last = index === items.length - 1;
        const fill = conclusion && last ? f.colors.accent : litFill;
        const mark = conclusion && last ? f.colors.onAccent : litMark;
        const disc = tag('circle', { cx, cy, r: node, fill: f.colors.surface, stroke: f.colors.line, 'stroke-width': f.px(4) }) +
            (lit > 0 ? tag('circle', { cx, cy, r: node * lit, fill }) : '') +
            f.text({ text: String(index + 1), x: cx - node, y: cy - node * 0.62, width: node * 2, size: f.portrait ? 44 : 56, align: 'center', maxLines: 1, color: lit >= 0.5 ? mark : f.colors.ink }).svg;
        const wordsSvg = itemWords(f, item, words, { align, size: f.portrait ? 54 : 50, detailSize: f.portrait ? 36 : 34, color: conclusion && last && lit > 0 ? f.colors.figure : f.colors.ink, lines: 3 }).svg;
        nodes += f.enter(Math.min(1, lit * 2), { x: cx - node, y: cy - node, width: node * 2, height: node * 2 }, disc, { entrance: f.motion.entrance === 'none' ? 'none' : 'scale' }) +
            f.enter(lit, { ...words, height: node * 3 }, wordsSvg);
    });
    return lines + nodes;
}

export function signatureCause(f) {
    return headedCard(f, (body) => nodeChain(f, body, { arrows: true, conclusion: true }));
}

export function flowSteps(f) {
    return headedCard(f, (body) => nodeChain(f, body, { litFill: f.colors.accent, litMark: f.colors.onAccent }));
}

// Paper pages folding in one after another, set off from each other, a line
// drawn through them in order.
export function signatureRoadmap(f) {
    return headedCard(f, (body) => {
        const items = f.params.items;
        const n = items.length;
        const gap = f.px(30);
        const across = !f.portrait;
        const shift = f.px(across ? 60 : 40);
        const cards = items.map((_, i) => {
            if (across) {
                const width = (body.width - gap * (n - 1)) / n;
                const height = body.height - shift;
                return { x: body.x + i * (width + gap), y: body.y + (i % 2 ? shift : 0), width, height };
            }
            const height = (body.height - gap * (n - 1)) / n;
            const width = body.width - shift;
            return { x: body.x + (i % 2 ? shift : 0), y: body.y + i * (height + gap), width, height };
        });
        const centre = (c) => [c.x + c.width / 2, c.y + c.height / 2];
        const route = cards.map((c, i) => `${i ? 'L' : 'M'}${centre(c).map(num).join(' ')}`).join(' ');
        const length = cards.slice(1).reduce((sum, c, i) => sum + Math.hypot(centre(c)[0] - centre(cards[i])[0], centre(c)[1] - centre(cards[i])[1]), 0);
        const traced = f.phase(f.motion.enterDuration * 0.5, f.motion.enterDuration + n * f.motion.stagger * 2, 'linear');
        let svg = drawnPath(route, length, traced, { stroke: f.colors.figure, 'stroke-width': f.px(10) });
        items.forEach((item, i) => {
            const c = cards[i];
            const fold = f.beat(i + 1);
            if (fold <= 0) return;
            const pad = f.px(36);
            const number = f.text({ text: String(i + 1).padStart(2, '0'), x: c.x + pad, y: c.y + pad, width: c.width - 2 * pad, size: 72, maxLines: 1, color: f.colors.figure });
            const words = itemWords(f, item, { x: c.x + pad, y: c.y + pad + number.height + f.px(16), width: c.width - 2 * pad }, { size: across && n > 3 ? 44 : 54, detailSize: across && n > 3 ? 32 : 36, lines: 3 });
            const page = panel(f, { ...c, radius: 4, opacity: 1 }) + tag('rect', { x: c.x, y: c.y, width: f.px(10), height: c.height, fill: f.colors.accent }) + number.svg + words.svg;
            // Folding in: the page opens out from its top edge, shaded while it turns.
            const s = 0.2 + 0.8 * fold;
            svg += tag('g', { opacity: Math.min(1, fold * 2), transform: `translate(0 ${num(c.y)}) scale(1 ${num(s)}) translate(0 ${num(-c.y)})` },
                page + (fold < 1 ? tag('rect', { ...c, fill: '#000000', 'fill-opacity': 0.25 * (1 - fold) }) : ''));
        });
        return svg;
    });
}

// A list card: the headline over rows of `rowHeight`, in two columns when
// there are many items and room beside each other, centred as one block.
function listCard(f, rowHeight, drawRow) {
    const items = f.params.items;
    const columns = !f.portrait && items.length > 4 ? 2 : 1;
    const align = f.align('left');
    const { x, width } = f.column(columns === 2 ? 'center' : align, f.portrait ? 0.84 : columns === 2 ? 0.84 : 0.56);
    const perColumn = Math.ceil(items.length / columns);
    const gap = f.px(56);
    const columnWidth = (width - (columns - 1) * gap) / columns;
    const head = (y) => headline(f, { x, y, width, align: columns === 2 ? 'left' : align, size: 80, subSize: 36, maxLines: 2, withSource: false, backdrop: false });
    const headHeight = heightOf(f, head);
    const room = f.height - 2 * f.margin.y - headHeight - f.px(48) - (f.params.source ? f.px(56) : 0);
    const row = Math.min(rowHeight, room / perColumn);
    const height = headHeight + f.px(48) + perColumn * row;
    const y = centred(f, height + (f.params.source ? f.px(56) : 0));
    let svg = overVideo(f, { x, y, width, height: height + (f.params.source ? f.px(56) : 0) }, f.beat(0)) + head(y).svg;
    items.forEach((item, i) => {
        svg += drawRow(item, i, { x: x + Math.floor(i / perColumn) * (columnWidth + gap), y: y + headHeight + f.px(48) + (i % perColumn) * row, width: columnWidth, height: row });
    });
    return svg + sourceLine(f, { x, y: y + height, width, align, beat: 4 });
}

// Round numbers opening one after another, each with its point beside it.
export function numberedPoints(f) {
    return listCard(f, f.px(150), (item, i, row) => {
        const r = Math.min(f.px(44), row.height * 0.32);
        const p = f.beat(i + 1);
        const disc = tag('circle', { cx: row.x + r, cy: row.y + r + f.px(4), r: r * (0.4 + 0.6 * p), fill: f.colors.accent }) +
            f.text({ text: String(i + 1), x: row.x, y: row.y + f.px(4) + r * 0.3, width: r * 2, size: 40, align: 'center', maxLines: 1, color: f.colors.onAccent }).svg;
        const words = itemWords(f, item, { x: row.x + r * 2 + f.px(28), y: row.y, width: row.width - r * 2 - f.px(28) }, { size: 50, detailSize: 34, lines: 1 });
        return tag('g', { opacity: p > 0 ? Math.min(1, p * 2) : 0 }, disc) + f.enter(f.beat(i + 1.5), { ...row }, words.svg);
    });
}

// Items uncovered one by one, their ticks drawn once they stand; an item not
// checked keeps an empty box and muted words.
export function checklist(f) {
    return listCard(f, f.px(120), (item, i, row) => {
        const size = Math.min(f.px(56), row.height * 0.6);
        const shown = f.beat(i + 1);
        const tick = f.phase((i + 1) * f.motion.stagger + f.motion.enterDuration * 0.6, f.motion.enterDuration * 0.6, 'cubic');
        const box = { x: row.x, y: row.y + (row.height - size) / 2 - f.px(6), width: size, height: size };
        let mark = tag('rect', { ...box, rx: f.px(10), fill: item.checked ? f.colors.accent : 'none', stroke: item.checked ? f.colors.accent : f.colors.muted, 'stroke-width': f.px(4), 'fill-opacity': item.checked ? tick : undefined });
        if (item.checked) {
            const d = `M${num(box.x + size * 0.24)} ${num(box.y + size * 0.52)} L${num(box.x + size * 0.43)} ${num(box.y + size * 0.7)} L${num(box.x + size * 0.78)} ${num(box.y + size * 0.3)}`;
            mark += drawnPath(d, size * 0.85, tick, { stroke: f.colors.onAccent, 'stroke-width': f.px(6) });
        }
        const wordsBox = { x: box.x + size + f.px(28), y: row.y + (row.height - f.px(62)) / 2 - f.px(6), width: row.width - size - f.px(28) };
        const words = itemWords(f, item, wordsBox, { size: 50, detailSize: 30, lines: 1, color: item.checked ? f.colors.ink : f.colors.muted });
        const reveal = f.clipRect({ x: wordsBox.x - f.px(4), y: row.y - f.px(10), width: (wordsBox.width + f.px(8)) * shown, height: row.height + f.px(20) });
        return tag('g', { opacity: shown > 0 ? Math.min(1, shown * 2) : 0 }, mark) + tag('g', { 'clip-path': reveal }, words.svg);
    });
}

// Columns sliding in from both sides, each figure counting; the largest is the accent.
export function comparisonCard(f) {
    return headedCard(f, (body) => {
        const items = f.params.items;
        const n = items.length;
        const gap = f.px(32);
        const across = !f.portrait || n <= 2;
        const cell = across ? { width: (body.width - gap * (n - 1)) / n, height: body.height } : { width: body.width, height: (body.height - gap * (n - 1)) / n };
        const best = items.reduce((top, item, i) => (item.value > items[top].value ? i : top), 0);
        const hasFigures = items.some((item) => item.value !== 0);
        return items.map((item, i) => {
            const box = across ? { x: body.x + i * (cell.width + gap), y: body.y, ...cell } : { x: body.x, y: body.y + i * (cell.height + gap), ...cell };
            const p = f.beat(i + 1);
            const fromLeft = i < n / 2;
            const away = (1 - p) * f.px(220) * (fromLeft ? -1 : 1);
            const lead = hasFigures && i === best;
            const pad = f.px(44);
            const ink = lead ? f.colors.onAccent : f.colors.ink;
            let svg = panel(f, { ...box, fill: lead ? f.colors.accent : f.colors.surface, opacity: 1 });
            const label = f.text({ text: item.label, x: box.x + pad, y: box.y + pad, width: box.width - 2 * pad, size: 48, maxLines: 2, color: ink });
            svg += label.svg;
            let y = box.y + pad + label.height + f.px(24);
            if (hasFigures) {
                const decimals = ownDecimals(item.value);
                const shown = countedValue(0, item.value, f.counter(f.motion.enterDuration * 0.5 + i * f.motion.stagger));
                const size = Math.min(150, (box.height - label.height - 2 * pad) / f.unit * 0.45);
                const figure = figureText(f, { now: formatNumber(shown, { decimals }), final: formatNumber(item.value, { decimals }), x: box.x + pad, y, width: box.width - 2 * pad, size, color: lead ? f.colors.onAccent : f.colors.figure });
                svg += figure.svg;
                y += figure.height + f.px(12);
            }
            if (item.detail) {
                const detail = f.text({ text: item.detail, x: box.x + pad, y, width: box.width - 2 * pad, size: 34, weight: 400, maxLines: 3, color: ink, opacity: lead ? 0.85 : undefined });
                svg += detail.svg;
                y += detail.height;
            }
            // A meter under the words: the share of the largest value, filling as the figure counts.
            const room = Math.min(f.px(300), box.y + box.height - pad - (y + f.px(24)));
            if (hasFigures && room > f.px(24)) {
                const share = (items[best].value > 0 ? Math.max(0, item.value) / items[best].value : 0) * f.counter(f.motion.enterDuration * 0.5 + i * f.motion.stagger);
                const meter = { x: box.x + pad, width: Math.min(box.width - 2 * pad, f.px(90)) };
                svg += tag('rect', { ...meter, y: box.y + box.height - pad - room, height: room, rx: f.px(8), fill: lead ? f.colors.onAccent : f.colors.line, 'fill-opacity': lead ? 0.18 : 0.6 }) +
                    tag('rect', { ...meter, y: box.y + box.height - pad - room * share, height: room * share, rx: f.px(8), fill: lead ? f.colors.onAccent : f.colors.accent, 'fill-opacity': lead ? 0.7 : undefined });
            }
            return p <= 0 ? '' : tag('g', { opacity: Math.min(1, p * 1.5), transform: `translate(${num(across ? away : 0)} ${num(across ? 0 : -away)})` }, svg);
        }).join('');
    });
}

// An axis drawn across, each event rising to its place: its label above the
// axis, its detail below.
export function timelineMilestones(f) {
    return headedCard(f, (body) => {
        const items = f.params.items;
        const n = items.length;
        const axis = f.phase(0, f.motion.enterDuration * 1.4, 'cubic');
        let svg = '';
        if (!f.portrait) {
            const y = body.y + body.height * 0.48;
            svg += tag('rect', { x: body.x, y: y - f.px(3), width: body.width * axis, height: f.px(6), rx: f.px(3), fill: f.colors.line });
            const slot = body.width / n;
            items.forEach((item, i) => {
                const cx = body.x + (i + 0.5) * slot;
                const p = f.phase(f.motion.enterDuration * 0.6 + i * f.motion.stagger * 1.5, f.motion.enterDuration);
                const rise = (1 - p) * f.px(50);
                // The label stands on the axis: measured first, then set above it.
                const labelBox = { x: cx - slot / 2 + f.px(10), width: slot - f.px(20), size: 72, align: 'center', maxLines: 2, color: f.colors.figure };
                const high = f.text({ text: item.label, ...labelBox, y: 0 }).height;
                const label = f.text({ text: item.label, ...labelBox, y: y - f.px(48) - high });
                const words = itemDetail(item) ? f.text({ text: itemDetail(item), x: cx - slot / 2 + f.px(14), y: y + f.px(48), width: slot - f.px(28), size: 40, weight: 400, align: 'center', maxLines: 3, color: f.colors.ink }).svg : '';
                const dot = tag('circle', { cx, cy: y, r: f.px(22), fill: f.colors.figure, stroke: f.colors.ground, 'stroke-width': f.px(6) });
                svg += p <= 0 ? '' : tag('g', { opacity: Math.min(1, p * 1.5), transform: `translate(0 ${num(rise)})` }, dot + label.svg + words);
            });
            return svg;
        }
        const x = body.x + f.px(24);
        svg += tag('rect', { x: x - f.px(3), y: body.y, width: f.px(6), height: body.height * axis, rx: f.px(3), fill: f.colors.line });
        const slot = body.height / n;
        items.forEach((item, i) => {
            const cy = body.y + (i + 0.5) * slot;
            const p = f.phase(f.motion.enterDuration * 0.6 + i * f.motion.stagger * 1.5, f.motion.enterDuration);
            const rise = (1 - p) * f.px(50);
            const label = f.text({ text: item.label, x: x + f.px(64), y: cy - f.px(84), width: body.width - f.px(100), size: 76, maxLines: 1, color: f.colors.figure });
            const words = itemDetail(item) ? f.text({ text: itemDetail(item), x: x + f.px(64), y: cy + f.px(16), width: body.width - f.px(100), size: 42, weight: 400, maxLines: 2, color: f.colors.ink }).svg : '';
            const dot = tag('circle', { cx: x, cy, r: f.px(22), fill: f.colors.figure, stroke: f.colors.ground, 'stroke-width': f.px(6) });
            svg += p <= 0 ? '' : tag('g', { opacity: Math.min(1, p * 1.5), transform: `translate(0 ${num(rise)})` }, dot + label.svg + words);
        });
        return svg;
    });
}
