// Summaries: signature-takeaways, recap-cta.

import { num, tag } from '../draw/svg_text.mjs';
import { centred, drawnPath, headline, heightOf, itemDetail, overVideo, sourceLine } from './blocks.mjs';

// Numbered takeaways in the order they were told, each row washed with
// colour from the left; the last row is the conclusion, in the accent.
export function signatureTakeaways(f) {
    const items = f.params.items;
    const align = f.align('left');
    const { x, width } = f.column(align, f.portrait ? 0.84 : 0.7);
    const head = (y) => headline(f, { x, y, width, align, size: 84, subSize: 38, maxLines: 2, withSource: false, backdrop: false });
    const headHeight = heightOf(f, head);
    const gap = f.px(18);
    const conclusionExtra = f.px(40);
    const sourceHeight = f.params.source ? f.px(56) : 0;
    const room = f.height - 2 * f.margin.y - headHeight - f.px(48) - sourceHeight;
    const row = Math.min(f.px(f.portrait ? 190 : 150), (room - conclusionExtra - gap * (items.length - 1)) / items.length);
    const height = headHeight + f.px(48) + items.length * row + (items.length - 1) * gap + conclusionExtra;
    const y = centred(f, height + sourceHeight);
    let svg = overVideo(f, { x, y, width, height: height + sourceHeight }, f.beat(0)) + head(y).svg;
    let top = y + headHeight + f.px(48);
    items.forEach((item, i) => {
        const last = i === items.length - 1;
        const h = row + (last ? conclusionExtra : 0);
        const p = f.beat(i + 2);
        const wash = f.phase((i + 2) * f.motion.stagger + f.motion.enterDuration * 0.3, f.motion.enterDuration * 1.2, 'cubic');
        const fill = last ? f.colors.accent : f.colors.surface;
        const ink = last ? f.colors.onAccent : f.colors.ink;
        const pad = f.px(32);
        const numberWidth = f.px(last ? 130 : 110);
        let content = tag('rect', { x, y: top, width: width * wash, height: h, rx: f.px(f.params.radius * 0.5), fill });
        content += f.text({ text: String(i + 1).padStart(2, '0'), x: x + pad, y: top + (h - f.px(last ? 76 : 62)) / 2, width: numberWidth, size: last ? 64 : 52, maxLines: 1, color: last && wash > 0.3 ? ink : f.colors.figure }).svg;
        const wordsX = x + pad + numberWidth;
        const label = f.text({ text: item.label, x: wordsX, y: 0, width: width - numberWidth - 2 * pad, size: last ? 56 : 46, maxLines: 1 });
        const detail = itemDetail(item);
        const more = detail ? f.text({ text: detail, x: wordsX, y: 0, width: width - numberWidth - 2 * pad, size: 30, weight: 400, maxLines: 1 }) : null;
        const wordsTop = top + (h - label.height - (more ? more.height + f.px(6) : 0)) / 2;
        content += f.text({ text: item.label, x: wordsX, y: wordsTop, width: width - numberWidth - 2 * pad, size: last ? 56 : 46, maxLines: 1, color: wash > 0.6 ? ink : f.colors.ink }).svg;
        if (more) content += f.text({ text: detail, x: wordsX, y: wordsTop + label.height + f.px(6), width: width - numberWidth - 2 * pad, size: 30, weight: 400, maxLines: 1, color: wash > 0.6 && last ? ink : f.colors.muted }).svg;
        svg += f.enter(p, { x, y: top, width, height: h }, content);
        top += h + gap;
    });
    return svg + sourceLine(f, { x, y: top - gap, width, align, beat: items.length + 2 });
}

// The points recapped one after another, then the call to action: a button
// uncovered from its left edge, an arrow drawn inside it.
export function recapCta(f) {
    const items = f.params.items;
    const align = f.align(f.portrait ? 'center' : 'left');
    const { x, width } = f.column(align, f.portrait ? 0.84 : 0.6);
    const titleHeight = f.text({ text: f.params.text, x, y: 0, width, size: 104, maxLines: 2 }).height;
    const row = f.px(f.portrait ? 96 : 84);
    const button = f.px(f.portrait ? 120 : 108);
    const height = titleHeight + f.px(48) + items.length * row + f.px(48) + button;
    const y = centred(f, height);
    let svg = overVideo(f, { x, y, width, height }, f.beat(0));
    svg += f.enter(f.beat(0), { x, y, width, height: titleHeight }, f.text({ text: f.params.text, x, y, width, size: 104, align, maxLines: 2 }).svg);
    let top = y + titleHeight + f.px(48);
    items.forEach((item, i) => {
        const p = f.beat(i + 1);
        const words = [item.label, itemDetail(item)].filter(Boolean).join('  ·  ');
        const text = f.text({ text: words, x: 0, y: 0, width: width - f.px(64), size: 44, maxLines: 1 });
        const lineX = align === 'center' ? x + (width - text.widest - f.px(64)) / 2 : align === 'right' ? x + width - text.widest - f.px(64) : x;
        const dot = tag('circle', { cx: lineX + f.px(14), cy: top + row / 2 - f.px(6), r: f.px(12), fill: f.colors.accent });
        svg += f.enter(p, { x, y: top, width, height: row }, dot + f.text({ text: words, x: lineX + f.px(52), y: top + (row - text.height) / 2 - f.px(6), width: width - f.px(64), size: 44, maxLines: 1 }).svg);
        top += row;
    });
    top += f.px(48);
    // The button: as wide as its words, uncovered from its left edge.
    const label = f.params.subtitle;
    const words = label ? f.text({ text: label, x: 0, y: 0, width: width - button * 1.4, size: 44, maxLines: 1 }) : null;
    const buttonWidth = Math.min(width, (words ? words.widest + f.px(72) : 0) + button);
    const bx = align === 'center' ? x + (width - buttonWidth) / 2 : align === 'right' ? x + width - buttonWidth : x;
    const reveal = f.phase((items.length + 1) * f.motion.stagger + f.motion.enterDuration * 0.5, f.motion.enterDuration, 'cubic');
    if (reveal > 0) {
        let inside = tag('rect', { x: bx, y: top, width: buttonWidth, height: button, rx: button / 2, fill: f.colors.accent });
        if (words) inside += f.text({ text: label, x: bx + f.px(44), y: top + (button - words.height) / 2, width: buttonWidth - button - f.px(20), size: 44, maxLines: 1, color: f.colors.onAccent }).svg;
        const ax = bx + buttonWidth - button / 2 - f.px(20);
        const ay = top + button / 2;
        const arrow = f.phase((items.length + 1) * f.motion.stagger + f.motion.enterDuration * 1.2, f.motion.enterDuration * 0.6, 'cubic');
        inside += drawnPath(`M${num(ax)} ${num(ay)} L${num(ax + f.px(40))} ${num(ay)} M${num(ax + f.px(24))} ${num(ay - f.px(16))} L${num(ax + f.px(40))} ${num(ay)} L${num(ax + f.px(24))} ${num(ay + f.px(16))}`,
            f.px(90), arrow, { stroke: f.colors.onAccent, 'stroke-width': f.px(7) });
        svg += tag('g', { 'clip-path': f.clipRect({ x: bx - f.px(4), y: top - f.px(4), width: (buttonWidth + f.px(8)) * reveal, height: button + f.px(8), radius: button / 2 }) }, inside);
    }
    return svg + sourceLine(f, { x, y: top + button, width, align, beat: items.length + 3 });
}
