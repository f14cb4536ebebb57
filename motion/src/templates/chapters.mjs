// Chapter titles: signature-prism, title, chapter-overview.

import { num, tag } from '../draw/svg_text.mjs';
import { centred, drawnPath, headline, heightOf, overVideo } from './blocks.mjs';

// Folded facets turning in around the title, in tints of the accent.
export function signaturePrism(f) {
    const align = f.align('left');
    const { x, width } = f.column(align, f.portrait ? 0.84 : 0.56);
    const draw = (y) => headline(f, { x, y, width, align, size: 120, subSize: 44, beats: [1, 2, 3] });
    const y = centred(f, heightOf(f, draw));
    const cx = align === 'left' && !f.portrait ? f.width * 0.78 : f.width * 0.5;
    const cy = f.portrait ? f.height * 0.24 : f.height * 0.5;
    const r = Math.min(f.width, f.height) * (f.portrait ? 0.26 : 0.28);
    const facets = [[-20, 0.35, 1.15], [15, 0.6, 0.9], [50, 0.95, 0.62]];
    let svg = '';
    facets.forEach(([angle, opacity, scale], index) => {
        const p = f.beat(index);
        const turn = angle + 60 * (1 - p);
        const points = [0, 1, 2].map((k) => {
            const a = ((turn + k * 120) * Math.PI) / 180;
            return `${num(cx + Math.cos(a) * r * scale * (0.6 + 0.4 * p))},${num(cy + Math.sin(a) * r * scale * (0.6 + 0.4 * p))}`;
        }).join(' ');
        svg += tag('polygon', { points, fill: f.colors.accent, 'fill-opacity': opacity * p });
    });
    return svg + draw(y).svg;
}

// A ring drawn around the chapter mark, then the title and its subtitle one after the other.
export function title(f) {
    const align = f.align(f.portrait ? 'center' : 'left');
    const { x, width } = f.column(align, f.portrait ? 0.84 : 0.6);
    const ring = f.px(f.portrait ? 150 : 120);
    const draw = (y) => headline(f, { x, y: y + ring + f.px(56), width, align, size: 130, subSize: 48, beats: [1, 2, 3] });
    const y = centred(f, heightOf(f, draw));
    const cx = align === 'right' ? x + width - ring / 2 : align === 'center' ? x + width / 2 : x + ring / 2;
    const p = f.phase(0, f.motion.enterDuration * 1.3, 'cubic');
    const r = ring / 2 - f.px(6);
    const circle = drawnPath(`M${num(cx)} ${num(y)} A${num(r)} ${num(r)} 0 1 1 ${num(cx - 0.01)} ${num(y)}`, 2 * Math.PI * r, p,
        { stroke: f.colors.accent, 'stroke-width': f.px(8), transform: `translate(0 ${num(ring / 2 - r)})` });
    const dot = tag('circle', { cx, cy: y + ring / 2, r: f.px(14) * p, fill: f.colors.accent });
    return circle + dot + draw(y).svg;
}

// Numbered items under the title, the highlight walking from one to the next.
export function chapterOverview(f) {
    const align = 'left';
    const { x, width } = f.column(align, f.portrait ? 0.84 : 0.6);
    const items = f.params.items;
    const rowHeight = f.px(f.portrait ? 118 : 96);
    const draw = (y) => {
        const head = headline(f, { x, y, width, align, size: 96, subSize: 40, withSource: false, backdrop: false });
        return { ...head, bottom: head.bottom + f.px(48) + items.length * rowHeight };
    };
    const blockHeight = heightOf(f, draw);
    const y = centred(f, blockHeight);
    const head = draw(y);
    const listY = head.bottom - items.length * rowHeight;
    const hold = Math.max(0.1, f.duration - f.motion.exitDuration - (f.motion.delay + f.motion.enterDuration + items.length * f.motion.stagger));
    const since = f.t - (f.motion.delay + f.motion.enterDuration + items.length * f.motion.stagger);
    const current = since < 0 ? -1 : Math.min(items.length - 1, Math.floor((since / hold) * items.length));
    let svg = overVideo(f, { x, y, width, height: blockHeight }, f.beat(0)) + head.svg;
    items.forEach((item, index) => {
        const p = f.beat(index + 2);
        const rowY = listY + index * rowHeight;
        const lit = index === current;
        const number = f.text({ text: String(index + 1).padStart(2, '0'), x, y: rowY + rowHeight * 0.18, width: f.px(90), size: 44,
            color: lit ? f.colors.onAccent : f.colors.accent, maxLines: 1 });
        const label = f.text({ text: item.label, x: x + f.px(120), y: rowY + rowHeight * 0.18, width: width - f.px(140), size: 46,
            maxLines: 1, color: f.colors.ink });
        const highlight = lit ? tag('rect', { x: x - f.px(16), y: rowY + rowHeight * 0.08, width: f.px(104), height: rowHeight * 0.8, rx: f.px(f.params.radius * 0.6), fill: f.colors.accent }) : '';
        const rule = tag('rect', { x, y: rowY + rowHeight - f.px(2), width, height: f.px(2), fill: f.colors.line });
        svg += f.enter(p, { x, y: rowY, width, height: rowHeight }, highlight + rule + number.svg + label.svg);
    });
    return svg;
}
