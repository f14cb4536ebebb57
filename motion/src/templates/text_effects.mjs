// Text effects: motion-elastic, signature-kinetic, signature-cutout,
// emphasis, typewriter.

import { num, tag } from '../draw/svg_text.mjs';
import { centred, drawnPath, headline, heightOf, overVideo, panel } from './blocks.mjs';

// Big type stretching in beat by beat over a band of accent that unrolls behind it.
export function motionElastic(f) {
    const align = f.align('left');
    const { x, width } = f.column(align, f.portrait ? 0.84 : 0.7);
    const draw = (y) => headline(f, { x, y, width, align, size: f.portrait ? 140 : 150, subSize: 46, beats: [0, 2, 3], backdrop: false });
    const height = heightOf(f, draw);
    const y = centred(f, height);
    const band = f.phase(0, f.motion.enterDuration * 0.8, 'cubic');
    const title = draw(y);
    const bandHeight = title.title.fontSize * 0.42;
    const bandY = y + title.title.height - bandHeight * 0.9;
    const bandWidth = Math.min(width, title.title.widest + f.px(40)) * band;
    const bandX = align === 'right' ? x + width - bandWidth : align === 'center' ? x + (width - bandWidth) / 2 : x - f.px(20);
    const stretch = f.beat(0);
    const squash = 1 + 0.18 * (1 - stretch);
    const cx = x + width / 2;
    return overVideo(f, { x, y, width, height }, f.beat(0)) +
        tag('rect', { x: bandX, y: bandY, width: bandWidth, height: bandHeight, fill: f.colors.accent }) +
        tag('g', { transform: `translate(${num(cx)} ${num(y)}) scale(${num(1 / squash)} ${num(squash)}) translate(${num(-cx)} ${num(-y)})` }, title.svg);
}

// Lines that rush in one after another behind a mask, a marker opening under them.
export function signatureKinetic(f) {
    const align = f.align('left');
    const { x, width } = f.column(align, f.portrait ? 0.86 : 0.72);
    const size = f.portrait ? 130 : 140;
    const measure = f.text({ text: f.params.text, x, y: 0, width, size, align, maxLines: 4 });
    const lineHeight = measure.height / measure.lines.length;
    const subHeight = f.params.subtitle ? f.px(100) : 0;
    const y = centred(f, measure.height + subHeight);
    let svg = overVideo(f, { x, y, width, height: measure.height + subHeight + f.px(20) }, f.beat(0));
    measure.lines.forEach((line, index) => {
        const p = f.beat(index);
        const lineY = y + index * lineHeight;
        const text = f.text({ text: line, x, y: lineY, width, size: measure.fontSize / f.unit / f.params.fontScale, align, maxLines: 1,
            color: index === measure.lines.length - 1 ? f.colors.accent : f.colors.ink });
        const shift = (1 - p) * width * 0.35 * (align === 'right' ? 1 : -1);
        svg += tag('g', { 'clip-path': f.clipRect({ x: x - f.px(20), y: lineY, width: width + f.px(40), height: lineHeight }) },
            tag('g', { transform: `translate(${num(shift)} 0)` }, text.svg));
    });
    const marker = f.phase(measure.lines.length * f.motion.stagger, f.motion.enterDuration, 'cubic');
    const markerY = y + measure.height + f.px(16);
    svg += tag('rect', { x: align === 'right' ? x + width - f.px(260) * marker : x, y: markerY, width: f.px(260) * marker, height: f.px(12), fill: f.colors.accent });
    if (f.params.subtitle) {
        const sub = f.text({ text: f.params.subtitle, x, y: markerY + f.px(40), width, size: 44, weight: 400, align, maxLines: 2, color: f.colors.muted });
        svg += f.enter(f.beat(measure.lines.length + 1), { x, y: markerY, width, height: sub.height + f.px(40) }, sub.svg);
    }
    if (f.params.source) {
        svg += f.text({ text: f.params.source, x: f.margin.x, y: f.height - f.margin.y, width: f.width - 2 * f.margin.x, size: 24, weight: 400, maxLines: 1, color: f.colors.muted }).svg;
    }
    return svg;
}

// Paper cut-outs stuck on slightly askew, layered, with a hand-drawn stroke.
export function signatureCutout(f) {
    const align = f.align('center');
    const { x, width } = f.column(align, f.portrait ? 0.8 : 0.6);
    const pad = f.px(56);
    const draw = (y) => headline(f, { x: x + pad, y: y + pad, width: width - 2 * pad, align, size: 110, subSize: 42, withSource: false, backdrop: false });
    const inner = heightOf(f, draw);
    const height = inner + 2 * pad;
    const y = centred(f, height);
    const layer = (p, angle, dx, dy, fill) => {
        const cx = x + width / 2 + f.px(dx);
        const cy = y + height / 2 + f.px(dy);
        const turn = angle * (1 - p) * 3 + angle;
        return tag('g', { opacity: Math.min(1, p * 1.5), transform: `translate(${num(cx)} ${num(cy)}) rotate(${num(turn)}) translate(${num(-cx)} ${num(-cy)})` },
            tag('rect', { x: x + f.px(dx), y: y + f.px(dy), width, height, fill }));
    };
    let svg = layer(f.beat(0), -4, 26, 22, f.colors.accent) + layer(f.beat(1), 2.5, -18, -14, f.colors.line) +
        layer(f.beat(1), -1, 0, 0, f.colors.surface);
    const content = draw(y);
    svg += content.svg;
    const stroke = f.phase(3 * f.motion.stagger + f.motion.enterDuration * 0.5, f.motion.enterDuration * 1.2, 'cubic');
    const lineY = content.title.height + y + pad + f.px(10);
    const start = x + pad;
    const end = x + width - pad;
    const d = `M${num(start)} ${num(lineY)} C${num(start + (end - start) * 0.3)} ${num(lineY - f.px(18))} ${num(start + (end - start) * 0.6)} ${num(lineY + f.px(16))} ${num(end)} ${num(lineY - f.px(6))}`;
    svg += drawnPath(d, (end - start) * 1.08, stroke, { stroke: f.colors.accent, 'stroke-width': f.px(9) });
    if (f.params.source)
        svg += f.text({ text: f.params.source, x, y: y + height + f.px(48), width, size: 26, weight: 400, align, maxLines: 1, color: f.colors.muted }).svg;
    return svg;
}

// A keyword uncovered by a mask, then underlined with a highlighter stroke.
export function emphasis(f) {
    const align = f.align('left');
    const { x, width } = f.column(align, f.portrait ? 0.84 : 0.56);
    const pad = f.px(48);
    const draw = (y) => headline(f, { x: x + pad, y: y + pad, width: width - 2 * pad, align, size: 104, subSize: 40, backdrop: false });
    const height = heightOf(f, draw) + 2 * pad;
    const y = centred(f, height);
    const content = draw(y);
    const title = content.title;
    const under = f.phase(f.motion.enterDuration * 0.6, f.motion.enterDuration, 'cubic');
    const markWidth = Math.min(title.widest, width - 2 * pad) * under;
    const markX = align === 'right' ? x + width - pad - markWidth : align === 'center' ? x + (width - markWidth) / 2 : x + pad;
    const mark = tag('rect', { x: markX, y: y + pad + title.height - title.fontSize * 0.42, width: markWidth, height: title.fontSize * 0.3, fill: f.colors.accent, 'fill-opacity': 0.75 });
    return f.enter(f.beat(0), { x, y, width, height }, panel(f, { x, y, width, height }), { entrance: 'scale' }) + mark + content.svg;
}

// Characters typed one by one with a blinking cursor after the last.
export function typewriter(f) {
    const align = f.align('left');
    const { x, width } = f.column(align, f.portrait ? 0.84 : 0.56);
    const pad = f.px(48);
    const chars = [...f.params.text].length;
    const typingTime = Math.max(f.motion.enterDuration, chars * 0.07);
    const typed = f.motion.entrance === 'none' ? 1 : f.phase(0, typingTime, 'linear');
    const draw = (y, t = 1) => headline(f, { x: x + pad, y: y + pad, width: width - 2 * pad, align, size: 96, subSize: 40,
        typed: t, backdrop: false, beats: [-1, Math.ceil(typingTime / Math.max(f.motion.stagger, 0.01)), 2 + Math.ceil(typingTime / Math.max(f.motion.stagger, 0.01))] });
    const height = heightOf(f, draw) + 2 * pad;
    const y = centred(f, height);
    const content = draw(y, typed);
    const title = content.title;
    const shownChars = Math.floor(chars * typed);
    let before = shownChars;
    let line = 0;
    while (line < title.lines.length - 1 && before > [...title.lines[line]].length) {
        before -= [...title.lines[line]].length;
        line += 1;
    }
    const lineText = [...(title.lines[line] ?? '')].slice(0, before).join('');
    const lineWidth = f.text({ text: lineText || ' ', x: 0, y: 0, width: 1e6, size: title.fontSize / f.unit / f.params.fontScale, maxLines: 1 }).widest;
    const full = f.text({ text: title.lines[line] ?? '', x: 0, y: 0, width: 1e6, size: title.fontSize / f.unit / f.params.fontScale, maxLines: 1 }).widest;
    const lineStart = x + pad + { left: 0, center: (width - 2 * pad - full) / 2, right: width - 2 * pad - full }[align];
    const blink = typed < 1 || Math.floor(f.t * 2) % 2 === 0;
    const cursor = blink ? tag('rect', { x: lineStart + lineWidth + f.px(6), y: y + pad + line * title.height / title.lines.length + title.fontSize * 0.12,
        width: f.px(8), height: title.fontSize * 1.0, fill: f.colors.accent }) : '';
    return f.enter(f.phase(0, 0.3, 'cubic'), { x, y, width, height }, panel(f, { x, y, width, height })) + content.svg + cursor;
}
