// Material: motion-wipe, signature-source, evidence-card, browser-card, news-card.

import { num, tag } from '../draw/svg_text.mjs';
import { centred, drawnPath, headline, heightOf, panel } from './blocks.mjs';

// The picture box of a card layout: beside the text when wide, above it when tall.
function pictureAndText(f, share = 0.5) {
    const inner = { x: f.margin.x, y: f.margin.y, width: f.width - 2 * f.margin.x, height: f.height - 2 * f.margin.y };
    if (f.portrait) {
        const pictureHeight = inner.height * 0.46;
        return { picture: { ...inner, height: pictureHeight }, text: { x: inner.x, y: inner.y + pictureHeight + f.px(56), width: inner.width } };
    }
    const pictureWidth = inner.width * share;
    const leftPicture = f.align('right') !== 'left';
    return {
        picture: { x: leftPicture ? inner.x : inner.x + inner.width - pictureWidth, y: inner.y, width: pictureWidth, height: inner.height },
        text: { x: leftPicture ? inner.x + pictureWidth + f.px(64) : inner.x, y: inner.y, width: inner.width - pictureWidth - f.px(64) },
    };
}

// Two pictures share a window; the divider moves across, then both hold.
export function motionWipe(f) {
    const draw = (y) => headline(f, { x: f.margin.x, y, width: f.width - 2 * f.margin.x, align: 'center', size: 72, subSize: 34, maxLines: 2, withSource: false });
    const headHeight = heightOf(f, draw);
    const windowWidth = Math.min(f.width - 2 * f.margin.x, (f.height - 2 * f.margin.y - headHeight - f.px(60)) * 16 / 9);
    const windowHeight = windowWidth * 9 / 16;
    const total = headHeight + f.px(48) + windowHeight;
    const top = centred(f, total);
    const box = { x: (f.width - windowWidth) / 2, y: top + headHeight + f.px(48), width: windowWidth, height: windowHeight };
    const open = f.phase(0, f.motion.enterDuration, 'cubic');
    const shown = { x: box.x + box.width * (1 - open) / 2, y: box.y, width: box.width * open, height: box.height };
    const radius = f.px(f.params.radius);
    const travel = f.counter(f.motion.enterDuration);
    const split = box.x + box.width * (1 - travel * 0.5);
    let windowSvg = f.picture('first', box, { radius }) +
        tag('g', { 'clip-path': f.clipRect({ x: split, y: box.y, width: box.x + box.width - split, height: box.height }) }, f.picture('second', box, { radius }));
    windowSvg += tag('rect', { x: split - f.px(3), y: box.y, width: f.px(6), height: box.height, fill: f.colors.accent }) +
        tag('circle', { cx: split, cy: box.y + box.height / 2, r: f.px(26), fill: f.colors.accent }) +
        tag('path', { d: `M${num(split - f.px(8))} ${num(box.y + box.height / 2 - f.px(10))} l${num(-f.px(10))} ${num(f.px(10))} l${num(f.px(10))} ${num(f.px(10))} M${num(split + f.px(8))} ${num(box.y + box.height / 2 - f.px(10))} l${num(f.px(10))} ${num(f.px(10))} l${num(-f.px(10))} ${num(f.px(10))}`, fill: 'none', stroke: f.colors.onAccent, 'stroke-width': f.px(4) });
    const labels = f.params.items.slice(0, 2).map((item, index) => {
        const label = item.detail ? `${item.label} · ${item.detail}` : item.label;
        const text = f.text({ text: label, x: 0, y: 0, width: box.width * 0.4, size: 28, maxLines: 1 });
        const w = text.widest + f.px(36);
        const lx = index === 0 ? box.x + f.px(20) : box.x + box.width - f.px(20) - w;
        return tag('g', { opacity: f.beat(2 + index) }, tag('rect', { x: lx, y: box.y + f.px(20), width: w, height: f.px(52), rx: f.px(26), fill: f.colors.surface, 'fill-opacity': 0.9 }) +
            f.text({ text: label, x: lx + f.px(18), y: box.y + f.px(28), width: box.width * 0.4, size: 28, maxLines: 1 }).svg);
    }).join('');
    let svg = draw(top).svg;
    svg += tag('g', { 'clip-path': f.clipRect({ ...shown, radius }) }, windowSvg + labels);
    svg += tag('rect', { ...shown, rx: radius, fill: 'none', stroke: f.colors.surface, 'stroke-width': f.px(4) });
    if (f.params.source)
        svg += f.text({ text: f.params.source, x: box.x, y: box.y + box.height + f.px(16), width: box.width, size: 22, weight: 400, maxLines: 1, color: f.colors.muted, align: 'right' }).svg;
    return svg;
}

// An excerpt on paper: a highlighter runs across it, a hand-drawn note circles it.
export function signatureSource(f) {
    const align = f.align('left');
    const { x, width } = f.column(align, f.portrait ? 0.84 : 0.62);
    const pad = f.px(64);
    const quote = f.text({ text: f.params.text, x: 0, y: 0, width: width - 2 * pad, size: 72, maxLines: 4 });
    const height = quote.height + 2 * pad + (f.params.source ? f.px(60) : 0);
    const y = centred(f, height + (f.params.subtitle ? f.px(130) : 0));
    let svg = f.enter(f.beat(0), { x, y, width, height }, panel(f, { x, y, width, height, radius: 4 }), { entrance: f.motion.entrance === 'none' ? 'none' : 'reveal' });
    const lineHeight = quote.height / quote.lines.length;
    quote.lines.forEach((line, index) => {
        const mark = f.phase(f.motion.enterDuration + index * f.motion.stagger * 2, f.motion.enterDuration, 'cubic');
        const lineWidth = f.text({ text: line, x: 0, y: 0, width: 1e6, size: quote.fontSize / f.unit / f.params.fontScale, maxLines: 1 }).widest;
        const lx = x + pad + { left: 0, center: (width - 2 * pad - lineWidth) / 2, right: width - 2 * pad - lineWidth }[align];
        svg += tag('rect', { x: lx - f.px(6), y: y + pad + index * lineHeight + lineHeight * 0.45, width: (lineWidth + f.px(12)) * mark, height: lineHeight * 0.42, fill: f.colors.accent, 'fill-opacity': 0.7 });
    });
    svg += f.enter(f.beat(1), { x, y, width, height }, f.text({ text: f.params.text, x: x + pad, y: y + pad, width: width - 2 * pad, size: 72, maxLines: 4, align }).svg);
    if (f.params.source)
        svg += f.enter(f.beat(2), { x, y, width, height }, f.text({ text: `—— ${f.params.source}`, x: x + pad, y: y + height - pad - f.px(20), width: width - 2 * pad, size: 26, weight: 400, maxLines: 1, color: f.colors.muted, align }).svg);
    if (f.params.subtitle) {
        const note = f.phase(f.motion.enterDuration * 1.6, f.motion.enterDuration * 1.4, 'cubic');
        const nx = align === 'right' ? x : x + width * 0.35;
        const ny = y + height + f.px(36);
        const d = `M${num(nx)} ${num(ny - f.px(50))} q${num(f.px(10))} ${num(f.px(40))} ${num(f.px(60))} ${num(f.px(50))}`;
        svg += drawnPath(d, f.px(110), note, { stroke: f.colors.accent, 'stroke-width': f.px(6) });
        svg += tag('g', { opacity: note }, f.text({ text: f.params.subtitle, x: nx + f.px(76), y: ny - f.px(18), width: x + width - nx - f.px(76), size: 36, weight: 400, maxLines: 2, color: f.params.mode === 'full' ? f.colors.ink : f.colors.surface }).svg);
    }
    return svg;
}

// A screenshot that settles from a slight zoom, its source revealed beneath.
export function evidenceCard(f) {
    const layout = pictureAndText(f, 0.56);
    const box = layout.picture;
    const zoom = 1 + 0.08 * (1 - f.phase(0, f.motion.enterDuration * 1.6, 'cubic'));
    const cx = box.x + box.width / 2;
    const cy = box.y + box.height / 2;
    const card = panel(f, { x: box.x - f.px(16), y: box.y - f.px(16), width: box.width + f.px(32), height: box.height + f.px(32) });
    let svg = f.enter(f.beat(0), box, card + tag('g', { 'clip-path': f.clipRect({ ...box, radius: f.px(f.params.radius * 0.6) }) },
        tag('g', { transform: `translate(${num(cx)} ${num(cy)}) scale(${num(zoom)}) translate(${num(-cx)} ${num(-cy)})` }, f.picture('first', box, { fit: 'cover' }))), { entrance: 'scale' });
    const draw = (y) => headline(f, { x: layout.text.x, y, width: layout.text.width, size: 84, subSize: 38, beats: [1, 2, 3], withSource: false, backdrop: false,
        titleColor: f.params.mode === 'full' ? f.colors.ink : f.colors.surface });
    const head = heightOf(f, draw);
    const ty = f.portrait ? layout.text.y : centred(f, head + f.px(80));
    const drawn = draw(ty);
    svg += f.params.mode === 'overlay' ? tag('g', {}, panel(f, { x: layout.text.x - f.px(28), y: ty - f.px(28), width: layout.text.width + f.px(56), height: head + f.px(56) + (f.params.source ? f.px(70) : 0), fill: f.colors.ink, opacity: 0.72 })) + drawn.svg : drawn.svg;
    if (f.params.source) {
        const reveal = f.phase(3 * f.motion.stagger + f.motion.enterDuration, f.motion.enterDuration, 'cubic');
        const source = f.text({ text: `来源 · ${f.params.source}`, x: layout.text.x, y: drawn.bottom + f.px(24), width: layout.text.width, size: 26, weight: 400, maxLines: 1, color: f.colors.accent });
        svg += tag('g', { 'clip-path': f.clipRect({ x: layout.text.x, y: drawn.bottom, width: layout.text.width * reveal, height: f.px(80) }) }, source.svg);
    }
    return svg;
}

// A browser window opening, its page revealed from the top.
export function browserCard(f) {
    const layout = pictureAndText(f, 0.6);
    const box = layout.picture;
    const bar = f.px(56);
    const open = f.phase(0, f.motion.enterDuration, 'cubic');
    const page = f.phase(f.motion.enterDuration * 0.7, f.motion.enterDuration * 1.2, 'cubic');
    const windowBox = { x: box.x, y: box.y + box.height * (1 - open) * 0.1, width: box.width, height: box.height };
    const content = { x: windowBox.x, y: windowBox.y + bar, width: windowBox.width, height: windowBox.height - bar };
    let win = panel(f, { ...windowBox, fill: f.colors.surface, opacity: 1, radius: Math.max(8, f.params.radius) });
    win += [0, 1, 2].map((k) => tag('circle', { cx: windowBox.x + f.px(30) + k * f.px(28), cy: windowBox.y + bar / 2, r: f.px(9), fill: [f.colors.accent, f.colors.line, f.colors.muted][k] })).join('');
    win += tag('rect', { x: windowBox.x + f.px(130), y: windowBox.y + f.px(12), width: windowBox.width - f.px(160), height: bar - f.px(24), rx: (bar - f.px(24)) / 2, fill: f.colors.ground });
    win += f.text({ text: f.params.source || 'vantrel.app', x: windowBox.x + f.px(152), y: windowBox.y + f.px(15), width: windowBox.width - f.px(200), size: 22, weight: 400, maxLines: 1, color: f.colors.muted }).svg;
    win += tag('g', { 'clip-path': f.clipRect({ ...content, height: content.height * page }) }, f.picture('first', content, { fit: 'cover' }));
    let svg = tag('g', { opacity: open, transform: `translate(${num(box.x + box.width / 2)} ${num(box.y + box.height / 2)}) scale(${num(0.9 + 0.1 * open)}) translate(${num(-box.x - box.width / 2)} ${num(-box.y - box.height / 2)})` }, win);
    const draw = (y) => headline(f, { x: layout.text.x, y, width: layout.text.width, size: 80, subSize: 36, beats: [2, 3, 4], withSource: false });
    const ty = f.portrait ? layout.text.y : centred(f, heightOf(f, draw));
    svg += draw(ty).svg;
    return svg;
}

// A news tag first, then the headline uncovered, the report's source last.
export function newsCard(f) {
    const align = f.align('left');
    const { x, width } = f.column(align, f.portrait ? 0.86 : 0.7);
    const tagHeight = f.px(64);
    const draw = (y) => headline(f, { x, y: y + tagHeight + f.px(40), width, align, size: 112, subSize: 42, beats: [1, 2, 3], withSource: false });
    const height = heightOf(f, draw);
    const y = centred(f, height + f.px(80));
    const label = f.text({ text: '最新消息', x: 0, y: 0, width, size: 32, maxLines: 1 });
    const tagWidth = label.widest + f.px(48);
    const tagX = align === 'right' ? x + width - tagWidth : align === 'center' ? x + (width - tagWidth) / 2 : x;
    let svg = f.enter(f.beat(0), { x: tagX, y, width: tagWidth, height: tagHeight },
        tag('rect', { x: tagX, y, width: tagWidth, height: tagHeight, rx: f.px(6), fill: f.colors.accent }) +
        f.text({ text: '最新消息', x: tagX + f.px(24), y: y + f.px(10), width: tagWidth, size: 32, maxLines: 1, color: f.colors.onAccent }).svg, { entrance: 'scale' });
    const rule = f.phase(0, f.motion.enterDuration * 1.4, 'cubic');
    svg += tag('rect', { x, y: y + tagHeight + f.px(20), width: width * rule, height: f.px(4), fill: f.colors.ink });
    const drawn = draw(y);
    svg += f.enter(1, { x, y, width, height }, drawn.svg);
    if (f.params.source)
        svg += f.enter(f.beat(4), { x, y: drawn.bottom, width, height: f.px(80) }, f.text({ text: f.params.source, x, y: drawn.bottom + f.px(36), width, size: 26, weight: 400, maxLines: 1, color: f.colors.muted, align }).svg);
    return svg;
}
