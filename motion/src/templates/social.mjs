// Social: chat-bubbles, social-post.

import { num, tag } from '../draw/svg_text.mjs';
import { centred, panel } from './blocks.mjs';

// Messages popping in one by one, the first speaker on the left, others on the right.
export function chatBubbles(f) {
    const width = Math.min(f.width - 2 * f.margin.x, f.px(f.portrait ? 920 : 980));
    const x = (f.width - width) / 2;
    const first = f.params.items[0]?.label;
    const bubbles = f.params.items.map((item) => {
        const text = f.text({ text: item.detail || item.label, x: 0, y: 0, width: width * 0.62, size: 40, weight: 400, maxLines: 3 });
        return { item, text, height: text.height + f.px(44) };
    });
    const gap = f.px(30);
    const nameHeight = f.px(40);
    const total = f.px(90) + bubbles.reduce((sum, b) => sum + b.height + nameHeight + gap, 0);
    let y = centred(f, total);
    let svg = f.enter(f.beat(0), { x, y, width, height: f.px(70) }, f.text({ text: f.params.text, x, y, width, size: 40, maxLines: 1, align: 'center', color: f.params.mode === 'full' ? f.colors.muted : f.colors.ink }).svg);
    y += f.px(90);
    bubbles.forEach(({ item, text, height }, index) => {
        const mine = item.label !== first;
        const bubbleWidth = text.widest + f.px(56);
        const bx = mine ? x + width - bubbleWidth : x;
        const p = f.beat(index + 1);
        const name = f.text({ text: item.label, x: bx, y, width: bubbleWidth, size: 26, weight: 400, maxLines: 1, align: mine ? 'right' : 'left', color: f.params.mode === 'full' ? f.colors.muted : f.colors.ink });
        const fill = mine ? f.colors.accent : f.colors.surface;
        const tail = mine
            ? `M${num(bx + bubbleWidth - f.px(26))} ${num(y + nameHeight + height - f.px(2))} l${num(f.px(30))} ${num(f.px(14))} l${num(-f.px(8))} ${num(-f.px(34))} Z`
            : `M${num(bx + f.px(26))} ${num(y + nameHeight + height - f.px(2))} l${num(-f.px(30))} ${num(f.px(14))} l${num(f.px(8))} ${num(-f.px(34))} Z`;
        const body = tag('rect', { x: bx, y: y + nameHeight, width: bubbleWidth, height, rx: f.px(Math.max(18, f.params.radius * 1.6)), fill }) +
            tag('path', { d: tail, fill }) +
            f.text({ text: item.detail || item.label, x: bx + f.px(28), y: y + nameHeight + f.px(22), width: width * 0.62, size: 40 / 1, weight: 400, maxLines: 3, color: mine ? f.colors.onAccent : f.colors.ink }).svg;
        const cx = mine ? bx + bubbleWidth : bx;
        const cy = y + nameHeight + height;
        const s = 0.6 + 0.4 * p;
        svg += p <= 0 ? '' : tag('g', { opacity: Math.min(1, p * 1.6), transform: `translate(${num(cx)} ${num(cy)}) scale(${num(s)}) translate(${num(-cx)} ${num(-cy)})` }, name.svg + body);
        y += nameHeight + height + gap;
    });
    return svg;
}

// A post card: the avatar appears, then the post's text unfolds under the handle.
export function socialPost(f) {
    const width = Math.min(f.width - 2 * f.margin.x, f.px(f.portrait ? 920 : 860));
    const align = f.align('center');
    const x = align === 'left' ? f.margin.x : align === 'right' ? f.width - f.margin.x - width : (f.width - width) / 2;
    const pad = f.px(48);
    const avatar = f.px(96);
    const inner = width - 2 * pad;
    const body = f.text({ text: f.params.text, x: 0, y: 0, width: inner, size: 56, maxLines: 4 });
    const sub = f.params.subtitle ? f.text({ text: f.params.subtitle, x: 0, y: 0, width: inner, size: 36, weight: 400, maxLines: 2 }) : null;
    const height = pad * 2 + avatar + f.px(32) + body.height + (sub ? sub.height + f.px(20) : 0) + f.px(80);
    const y = centred(f, height);
    let svg = f.enter(f.phase(0, f.motion.enterDuration, 'cubic'), { x, y, width, height }, panel(f, { x, y, width, height }), { entrance: 'scale' });
    const handle = f.params.source || '@vantrel';
    const pop = f.beat(1);
    svg += tag('g', { opacity: pop }, tag('circle', { cx: x + pad + avatar / 2, cy: y + pad + avatar / 2, r: (avatar / 2) * (0.5 + 0.5 * pop), fill: f.colors.accent }) +
        f.text({ text: [...handle.replace(/^@/, '')][0] ?? '', x: x + pad, y: y + pad + avatar * 0.18, width: avatar, size: 44, maxLines: 1, align: 'center', color: f.colors.onAccent }).svg);
    svg += f.enter(f.beat(2), { x, y, width, height: avatar + pad }, f.text({ text: handle, x: x + pad + avatar + f.px(24), y: y + pad + avatar * 0.22, width: inner - avatar, size: 34, maxLines: 1, color: f.colors.ink }).svg);
    let ty = y + pad + avatar + f.px(32);
    svg += f.enter(f.beat(3), { x, y: ty, width, height: body.height }, f.text({ text: f.params.text, x: x + pad, y: ty, width: inner, size: 56, maxLines: 4 }).svg, { entrance: f.motion.entrance === 'none' ? 'none' : 'reveal' });
    ty += body.height + f.px(20);
    if (sub) {
        svg += f.enter(f.beat(4), { x, y: ty, width, height: sub.height }, f.text({ text: f.params.subtitle, x: x + pad, y: ty, width: inner, size: 36, weight: 400, maxLines: 2, color: f.colors.muted }).svg);
        ty += sub.height;
    }
    const icons = f.beat(5);
    const iy = y + height - pad - f.px(20);
    svg += tag('g', { opacity: icons }, [0, 1, 2].map((k) => tag('circle', { cx: x + pad + f.px(16) + k * f.px(110), cy: iy, r: f.px(14), fill: 'none', stroke: k === 0 ? f.colors.accent : f.colors.muted, 'stroke-width': f.px(4) })).join('') +
        tag('rect', { x: x + pad, y: iy - f.px(44), width: inner, height: f.px(2), fill: f.colors.line }));
    return svg;
}
