// People: signature-nameplate, lower-third, speaker-card.

import { num, tag } from '../draw/svg_text.mjs';
import { lowerBand, panel } from './blocks.mjs';

function bandColumn(f, width) {
    const align = f.align('left');
    const x = align === 'left' ? f.margin.x : align === 'right' ? f.width - f.margin.x - width : (f.width - width) / 2;
    return { align, x };
}

// A paper strip unrolling sideways: the name first, the role a beat later.
export function signatureNameplate(f) {
    const width = Math.min(f.width - 2 * f.margin.x, f.px(f.portrait ? 900 : 820));
    const { align, x } = bandColumn(f, width);
    const pad = f.px(40);
    const name = f.text({ text: f.params.text, x: x + pad + f.px(26), y: 0, width: width - 2 * pad - f.px(26), size: 84, maxLines: 1 });
    const role = f.params.subtitle ? f.text({ text: f.params.subtitle, x: 0, y: 0, width: width - 2 * pad, size: 36, weight: 400, maxLines: 1 }) : null;
    const height = pad * 2 + name.height + (role ? role.height + f.px(14) : 0);
    const y = lowerBand(f, height + f.px(40));
    const strip = f.phase(0, f.motion.enterDuration, 'cubic');
    const stripWidth = width * strip;
    const stripX = align === 'right' ? x + width - stripWidth : x;
    let svg = tag('rect', { x: stripX + f.px(10), y: y + f.px(12), width: stripWidth, height, fill: '#000000', 'fill-opacity': 0.16 }) +
        tag('rect', { x: stripX, y, width: stripWidth, height, fill: f.colors.surface }) +
        tag('rect', { x: stripX, y, width: f.px(14), height, fill: f.colors.accent, opacity: strip > 0 ? 1 : 0 });
    const clip = f.clipRect({ x: stripX, y, width: stripWidth, height });
    const nameSvg = f.text({ text: f.params.text, x: x + pad + f.px(26), y: y + pad, width: width - 2 * pad - f.px(26), size: 84, maxLines: 1 }).svg;
    let inner = f.enter(f.beat(1), { x, y, width, height: name.height + pad }, nameSvg, { entrance: 'slide' });
    if (role) {
        const roleSvg = f.text({ text: f.params.subtitle, x: x + pad + f.px(26), y: y + pad + name.height + f.px(14), width: width - 2 * pad - f.px(26), size: 36, weight: 400, maxLines: 1, color: f.colors.muted }).svg;
        inner += f.enter(f.beat(3), { x, y: y + name.height, width, height }, roleSvg);
    }
    svg += tag('g', { 'clip-path': clip }, inner);
    if (f.params.source)
        svg += f.enter(f.beat(4), { x, y, width, height }, f.text({ text: f.params.source, x, y: y + height + f.px(14), width, size: 22, weight: 400, maxLines: 1, color: f.colors.muted, align }).svg);
    return svg;
}

// The name slides in beside an accent bar; the role follows later.
export function lowerThird(f) {
    const width = Math.min(f.width - 2 * f.margin.x, f.px(f.portrait ? 860 : 760));
    const { align, x } = bandColumn(f, width);
    const name = f.text({ text: f.params.text, x: 0, y: 0, width: width - f.px(60), size: 72, maxLines: 1 });
    const roleHeight = f.params.subtitle ? f.px(60) : 0;
    const height = name.height + roleHeight + f.px(48);
    const y = lowerBand(f, height);
    const bar = f.phase(0, f.motion.enterDuration * 0.6, 'cubic');
    const barX = align === 'right' ? x + width - f.px(10) : x;
    const textX = align === 'right' ? x : x + f.px(34);
    const textAlign = align === 'right' ? 'right' : 'left';
    const plate = panel(f, { x: x - f.px(18), y: y - f.px(18), width: Math.max(name.widest + f.px(90), width * 0.6), height: height + f.px(12), opacity: 0.82 });
    let svg = f.enter(f.beat(0), { x, y, width, height }, plate, { entrance: 'reveal' });
    svg += tag('rect', { x: barX, y: y + height * (1 - bar) / 2, width: f.px(10), height: height * bar - f.px(12), fill: f.colors.accent });
    svg += f.enter(f.beat(1), { x: textX, y, width, height: name.height }, f.text({ text: f.params.text, x: textX, y: y + f.px(8), width: width - f.px(60), size: 72, maxLines: 1, align: textAlign }).svg, { entrance: f.motion.entrance === 'none' ? 'none' : 'slide' });
    if (f.params.subtitle) {
        const p = f.phase(f.motion.enterDuration * 0.8 + f.motion.stagger, f.motion.enterDuration);
        svg += f.enter(p, { x: textX, y, width, height }, f.text({ text: f.params.subtitle, x: textX, y: y + f.px(14) + name.height, width: width - f.px(60), size: 36, weight: 400, maxLines: 1, color: f.colors.muted, align: textAlign }).svg);
    }
    return svg;
}

// A portrait scaling in on a card whose introduction unfolds line by line.
export function speakerCard(f) {
    const width = Math.min(f.width - 2 * f.margin.x, f.px(f.portrait ? 900 : 1000));
    const { x } = bandColumn(f, width);
    const pad = f.px(40);
    const avatar = f.px(f.portrait ? 200 : 180);
    const items = f.params.items;
    const rows = items.length * f.px(52);
    const textWidth = width - avatar - 3 * pad;
    const name = f.text({ text: f.params.text, x: 0, y: 0, width: textWidth, size: 72, maxLines: 1 });
    const height = Math.max(avatar, name.height + f.px(56) + rows) + 2 * pad;
    const y = f.portrait ? f.height * 0.56 : lowerBand(f, height);
    const card = f.phase(0, f.motion.enterDuration, 'cubic');
    let svg = f.enter(card, { x, y, width, height }, panel(f, { x, y, width, height }), { entrance: 'reveal' });
    const ax = x + pad;
    const ay = y + (height - avatar) / 2;
    const s = 0.6 + 0.4 * f.beat(1);
    const picture = f.picture('first', { x: ax, y: ay, width: avatar, height: avatar }, { radius: avatar / 2 });
    svg += tag('g', { opacity: f.beat(1), transform: `translate(${num(ax + avatar / 2)} ${num(ay + avatar / 2)}) scale(${num(s)}) translate(${num(-ax - avatar / 2)} ${num(-ay - avatar / 2)})` },
        picture + tag('circle', { cx: ax + avatar / 2, cy: ay + avatar / 2, r: avatar / 2, fill: 'none', stroke: f.colors.accent, 'stroke-width': f.px(6) }));
    const tx = ax + avatar + pad;
    let ty = y + pad;
    svg += f.enter(f.beat(2), { x: tx, y: ty, width: textWidth, height: name.height }, f.text({ text: f.params.text, x: tx, y: ty, width: textWidth, size: 72, maxLines: 1 }).svg);
    ty += name.height;
    if (f.params.subtitle)
        svg += f.enter(f.beat(3), { x: tx, y: ty, width: textWidth, height: f.px(56) }, f.text({ text: f.params.subtitle, x: tx, y: ty + f.px(6), width: textWidth, size: 34, weight: 400, maxLines: 1, color: f.colors.accent }).svg);
    ty += f.px(56);
    items.forEach((item, index) => {
        const row = f.text({ text: item.detail ? `${item.label}  ${item.detail}` : item.label, x: tx, y: ty + index * f.px(52), width: textWidth, size: 32, weight: 400, maxLines: 1, color: f.colors.muted });
        svg += f.enter(f.beat(4 + index), { x: tx, y: ty + index * f.px(52), width: textWidth, height: f.px(52) }, row.svg, { entrance: f.motion.entrance === 'none' ? 'none' : 'reveal' });
    });
    return svg;
}
