// Counted figures: motion-metrics, signature-orbit, stat-counter,
// revenue-counter, progress-ring.

import { countedValue, formatNumber, ownDecimals } from '../draw/number_text.mjs';
import { num, tag } from '../draw/svg_text.mjs';
import { centred, drawnPath, figureText, headedBody, headline, heightOf, overVideo, panel, sourceLine } from './blocks.mjs';

// Three independent metrics, each with its own unit; the first is the main one,
// larger, and brought into focus once all three have counted.
export function motionMetrics(f) {
    const { head, body, align, ground } = headedBody(f, { size: 80, subSize: 36 });
    const gap = f.px(28);
    const [main, ...others] = f.params.items;
    const boxes = f.portrait
        ? [{ x: body.x, y: body.y, width: body.width, height: (body.height - gap) * 0.55 },
            ...others.map((_, i) => ({ x: body.x, y: body.y + (body.height - gap) * 0.55 + gap + i * ((body.height - gap) * 0.45 + gap) / 2,
                width: body.width, height: ((body.height - gap) * 0.45 - gap) / 2 }))]
        : [{ x: body.x, y: body.y, width: (body.width - gap) * 0.56, height: body.height },
            ...others.map((_, i) => ({ x: body.x + (body.width - gap) * 0.56 + gap, y: body.y + i * (body.height + gap) / 2,
                width: (body.width - gap) * 0.44, height: (body.height - gap) / 2 }))];
    const focus = f.phase(f.motion.enterDuration + 2 * f.motion.stagger + f.motion.counterDuration * 0.6, f.motion.enterDuration, 'cubic');
    let svg = overVideo(f, ground, f.beat(0)) + head.svg;
    [main, ...others].forEach((item, index) => {
        const box = boxes[index];
        const isMain = index === 0;
        const pad = f.px(isMain ? 44 : 30);
        const lit = isMain ? focus : 0;
        let card = panel(f, { ...box, fill: f.colors.surface, opacity: 0.96 });
        if (lit > 0) card += tag('rect', { x: box.x, y: box.y, width: box.width, height: box.height * lit, rx: f.px(f.params.radius), fill: f.colors.accent });
        const ink = lit >= 0.5 ? f.colors.onAccent : f.colors.ink;
        const label = f.text({ text: item.label, x: box.x + pad, y: box.y + pad, width: box.width - 2 * pad, size: isMain ? 40 : 30, maxLines: 1, color: lit >= 0.5 ? f.colors.onAccent : f.colors.muted });
        const decimals = ownDecimals(item.value);
        const shown = countedValue(0, item.value, f.counter(f.motion.enterDuration * 0.5 + index * f.motion.stagger));
        const size = isMain ? (f.portrait ? 190 : 200) : 104;
        const figure = figureText(f, { now: formatNumber(shown, { decimals }), final: formatNumber(item.value, { decimals }), unit: item.detail,
            x: box.x + pad, y: box.y + box.height - pad - f.px(size) * 1.05, width: box.width - 2 * pad, size,
            color: lit >= 0.5 ? f.colors.onAccent : isMain ? f.colors.figure : ink, unitColor: lit >= 0.5 ? f.colors.onAccent : f.colors.muted });
        const rule = tag('rect', { x: box.x + pad, y: box.y + pad + label.height + f.px(12), width: f.px(isMain ? 90 : 56), height: f.px(6), rx: f.px(3), fill: lit >= 0.5 ? f.colors.onAccent : f.colors.accent });
        svg += f.enter(f.beat(index + 1), box, card + label.svg + rule + figure.svg);
    });
    return svg + sourceLine(f, { x: body.x, y: body.y + body.height, width: body.width, align, beat: 4 });
}

// A number in space: orbits turn in around it, its face catches a gloss, and
// layers behind the face give it depth while it counts.
export function signatureOrbit(f) {
    const cx = f.width / 2;
    const cy = f.height * (f.portrait ? 0.46 : 0.5);
    const r = Math.min(f.width, f.height) * (f.portrait ? 0.42 : 0.4);
    const turn = f.phase(0, f.motion.enterDuration * 1.6, 'cubic');
    let svg = '';
    [[-18, 1, 0.34], [24, 0.82, 0.24], [72, 0.64, 0.16]].forEach(([tilt, scale, opacity], index) => {
        const angle = tilt - 70 * (1 - turn) * (index % 2 ? -1 : 1);
        const rx = r * scale * (f.portrait ? 1 : 1.5);
        const ry = r * scale * 0.36;
        const orbit = tag('ellipse', { cx, cy, rx, ry, fill: 'none', stroke: index === 0 ? f.colors.accent : f.colors.muted,
            'stroke-width': f.px(index === 0 ? 4 : 2), 'stroke-opacity': opacity * 2.2 });
        const travel = ((f.t * (18 + index * 9)) + index * 120) * Math.PI / 180;
        const moon = tag('circle', { cx: cx + Math.cos(travel) * rx, cy: cy + Math.sin(travel) * ry, r: f.px(14 - index * 3), fill: f.colors.accent });
        svg += tag('g', { opacity: Math.min(1, turn * 1.5), transform: `rotate(${num(angle)} ${num(cx)} ${num(cy)})` }, orbit + moon);
    });
    const glow = tag('circle', { cx, cy, r: r * 0.7, fill: f.linearGradient([[0, f.colors.accent, 0.22], [1, f.colors.accent, 0]], { x2: 0, y2: 1 }) });
    const figure = f.figure(f.motion.enterDuration * 0.6);
    const width = f.width - 2 * f.margin.x;
    const size = f.portrait ? 260 : 300;
    const face = (color, dx, dy) => figureText(f, { now: figure.now, final: figure.final, x: f.margin.x + dx, y: cy - f.px(size) * 0.62 + dy, width, size, align: 'center', color });
    const depth = Array.from({ length: 6 }, (_, k) => face(f.colors.line, f.px(6 - k), f.px(9 - k * 1.5)).svg).join('');
    const gloss = f.linearGradient([[0, '#ffffff'], [0.45, f.colors.accent], [1, f.colors.accent, 0.85]], { x2: 0.3, y2: 1 });
    const number = f.enter(f.beat(1), { x: f.margin.x, y: cy - f.px(size) * 0.6, width, height: f.px(size) * 1.2 }, depth + face(gloss, 0, 0).svg, { entrance: f.motion.entrance === 'none' ? 'none' : 'scale' });
    const top = f.text({ text: f.params.text, x: f.margin.x, y: f.margin.y, width, size: 64, align: 'center', maxLines: 2 });
    let words = f.enter(f.beat(2), { x: f.margin.x, y: f.margin.y, width, height: top.height }, top.svg);
    const bottom = f.height - f.margin.y - f.px(f.params.source ? 130 : 80);
    if (f.params.subtitle)
        words += f.enter(f.beat(3), { x: f.margin.x, y: bottom, width, height: f.px(80) }, f.text({ text: f.params.subtitle, x: f.margin.x, y: bottom, width, size: 40, weight: 400, align: 'center', maxLines: 2, color: f.colors.muted }).svg);
    words += sourceLine(f, { x: f.margin.x, y: f.height - f.margin.y - f.px(50), width, align: 'center', beat: 4 });
    const ground = overVideo(f, { x: f.margin.x, y: f.margin.y, width, height: f.height - 2 * f.margin.y }, f.beat(0));
    return ground + glow + svg + number + words;
}

// A figure that grows while its label opens beside an accent bar.
export function statCounter(f) {
    const align = f.align('left');
    const { x, width } = f.column(align, f.portrait ? 0.84 : 0.5);
    const size = f.portrait ? 240 : 260;
    const draw = (y) => {
        const figure = f.figure();
        const number = figureText(f, { ...figure, x, y, width, size, align });
        const barY = y + number.height + f.px(18);
        const open = f.phase(f.motion.enterDuration * 0.5, f.motion.enterDuration, 'cubic');
        const barWidth = Math.min(width, f.px(220)) * open;
        const barX = align === 'right' ? x + width - barWidth : align === 'center' ? x + (width - barWidth) / 2 : x;
        const bar = tag('rect', { x: barX, y: barY, width: barWidth, height: f.px(10), rx: f.px(5), fill: f.colors.accent });
        const head = headline(f, { x, y: barY + f.px(40), width, align, size: 64, subSize: 36, maxLines: 2, beats: [2, 3, 4], backdrop: false });
        const label = tag('g', { 'clip-path': f.clipRect({ x, y: barY + f.px(20), width: width * Math.min(1, open * 1.2), height: head.bottom - barY }) }, head.svg);
        return { svg: f.enter(f.beat(0), { x, y, width, height: number.height }, number.svg, { entrance: f.motion.entrance === 'none' ? 'none' : 'scale' }) + bar + label, bottom: head.bottom };
    };
    const height = heightOf(f, draw);
    const y = centred(f, height);
    return overVideo(f, { x, y, width, height }, f.beat(0)) + draw(y).svg;
}

// An amount that counts up over a rising trend line with its arrow.
export function revenueCounter(f) {
    const align = f.align('left');
    const { x, width } = f.column(align, f.portrait ? 0.84 : 0.56);
    const size = f.portrait ? 200 : 220;
    const draw = (y) => {
        const head = f.text({ text: f.params.text, x, y, width, size: 52, align, maxLines: 1, color: f.colors.muted });
        const figure = figureText(f, { ...f.figure(), x, y: y + head.height + f.px(12), width, size, align });
        let bottom = y + head.height + f.px(12) + figure.height;
        let svg = f.enter(f.beat(0), { x, y, width, height: head.height }, head.svg) +
            f.enter(f.beat(1), { x, y: y + head.height, width, height: figure.height }, figure.svg);
        if (f.params.subtitle) {
            const sub = f.text({ text: f.params.subtitle, x, y: bottom + f.px(16), width, size: 34, weight: 400, align, maxLines: 2, color: f.colors.muted });
            svg += f.enter(f.beat(2), { x, y: bottom, width, height: sub.height }, sub.svg);
            bottom += f.px(16) + sub.height;
        }
        return { svg, bottom };
    };
    const height = heightOf(f, draw);
    const y = centred(f, height);
    // The trend: a rising zigzag behind the amount, drawn as the amount counts.
    const trend = { x: f.portrait ? f.margin.x : f.width * 0.5, y: f.portrait ? y - f.px(380) : f.height * 0.28, width: f.portrait ? f.width - 2 * f.margin.x : f.width * 0.43, height: f.px(f.portrait ? 300 : 420) };
    const points = [0, 0.18, 0.34, 0.52, 0.68, 1].map((k, i) => [trend.x + trend.width * k, trend.y + trend.height * (1 - [0.1, 0.32, 0.22, 0.56, 0.48, 0.92][i])]);
    const d = points.map(([px, py], i) => `${i ? 'L' : 'M'}${num(px)} ${num(py)}`).join(' ');
    const length = points.slice(1).reduce((sum, [px, py], i) => sum + Math.hypot(px - points[i][0], py - points[i][1]), 0);
    const drawn = f.counter(f.motion.enterDuration * 0.4);
    const [ex, ey] = points.at(-1);
    const arrow = drawn >= 1 ? tag('path', { d: `M${num(ex - f.px(34))} ${num(ey + f.px(4))} L${num(ex)} ${num(ey)} L${num(ex - f.px(8))} ${num(ey + f.px(34))}`, fill: 'none', stroke: f.colors.accent, 'stroke-width': f.px(10), 'stroke-linecap': 'round', 'stroke-linejoin': 'round' }) : '';
    const line = drawnPath(d, length, drawn, { stroke: f.colors.accent, 'stroke-width': f.px(10), 'stroke-opacity': 0.55 }) + arrow;
    return line + overVideo(f, { x, y, width, height }, f.beat(0)) + draw(y).svg;
}

// A ring drawn round to its value, the percentage counting in its middle.
export function progressRing(f) {
    const align = f.align('left');
    const ring = Math.min(f.width, f.height) * (f.portrait ? 0.56 : 0.5);
    const gap = f.px(72);
    const textWidth = f.portrait ? f.width - 2 * f.margin.x : Math.min(f.width * 0.4, f.width - 2 * f.margin.x - ring - gap);
    const draw = (y) => headline(f, { x: 0, y, width: textWidth, align: f.portrait ? 'center' : align, size: 72, subSize: 36, maxLines: 2, beats: [2, 3, 4], backdrop: false });
    const textHeight = heightOf(f, draw);
    const total = f.portrait ? ring + gap + textHeight : Math.max(ring, textHeight);
    const top = centred(f, total);
    const groupWidth = f.portrait ? ring : ring + gap + textWidth;
    const left = align === 'right' && !f.portrait ? f.width - f.margin.x - groupWidth : align === 'left' && !f.portrait ? f.margin.x : (f.width - groupWidth) / 2;
    const ringX = align === 'right' && !f.portrait ? left + textWidth + gap : left;
    const cx = ringX + ring / 2;
    const cy = top + (f.portrait ? ring / 2 : total / 2);
    const stroke = f.px(28);
    const r = ring / 2 - stroke;
    const { value, from } = f.params;
    const shown = countedValue(from, value, f.counter(f.motion.enterDuration * 0.4));
    const circle = `M${num(cx)} ${num(cy - r)} A${num(r)} ${num(r)} 0 1 1 ${num(cx - 0.01)} ${num(cy - r)}`;
    const appear = f.beat(0);
    const card = f.portrait ? { x: f.margin.x, width: textWidth } : { x: left, width: groupWidth };
    let svg = overVideo(f, { ...card, y: top, height: total }, appear);
    let dial = tag('circle', { cx, cy, r, fill: 'none', stroke: f.colors.line, 'stroke-width': stroke });
    dial += drawnPath(circle, 2 * Math.PI * r, Math.max(0, shown) / 100, { stroke: f.colors.accent, 'stroke-width': stroke });
    const figure = figureText(f, { now: formatNumber(shown, f.params), final: formatNumber(value, f.params), x: cx - r * 0.78, y: cy - r * 0.36, width: r * 1.56, size: 150, align: 'center', color: f.colors.ink });
    svg += f.enter(appear, { x: ringX, y: cy - ring / 2, width: ring, height: ring }, dial + figure.svg, { entrance: f.motion.entrance === 'none' ? 'none' : 'scale' });
    const textX = f.portrait ? f.margin.x : align === 'right' ? left : left + ring + gap;
    const textY = f.portrait ? top + ring + gap : top + (total - textHeight) / 2;
    return svg + tag('g', { transform: `translate(${num(textX)} 0)` }, draw(textY).svg);
}
