// Quotes: signature-quote, quote-card.

import { tag } from '../draw/svg_text.mjs';
import { centred, drawnPath, heightOf, overVideo, panel } from './blocks.mjs';

// Quote lines uncovered one by one, a marker drawn under the attribution.
function quoteLines(f, { x, y, width, align, size }) {
    const quote = f.text({ text: f.params.text, x, y, width, size, align, maxLines: 4 });
    const lineHeight = quote.height / Math.max(1, quote.lines.length);
    let svg = '';
    quote.lines.forEach((line, index) => {
        const p = f.beat(index);
        const lineY = y + index * lineHeight;
        const text = f.text({ text: line, x, y: lineY, width, size: quote.fontSize / f.unit / f.params.fontScale, align, maxLines: 1 });
        svg += f.enter(p, { x, y: lineY, width, height: lineHeight }, text.svg, { entrance: f.motion.entrance === 'none' ? 'none' : 'reveal' });
    });
    return { svg, height: quote.height, lines: quote.lines.length };
}

function attribution(f, { x, y, width, align, beat }) {
    let svg = '';
    let bottom = y;
    if (f.params.subtitle) {
        const sub = f.text({ text: f.params.subtitle, x, y, width, size: 40, weight: 400, align, maxLines: 2, color: f.colors.muted });
        svg += f.enter(f.beat(beat), { x, y, width, height: sub.height }, sub.svg);
        bottom += sub.height;
    }
    if (f.params.source) {
        const source = f.text({ text: f.params.source, x, y: bottom + f.px(16), width, size: 24, weight: 400, align, maxLines: 1, color: f.colors.muted });
        svg += f.enter(f.beat(beat + 1), { x, y: bottom, width, height: source.height + f.px(16) }, source.svg);
        bottom += f.px(16) + source.height;
    }
    return { svg, bottom };
}

export function signatureQuote(f) {
    const align = f.align('left');
    const { x, width } = f.column(align, f.portrait ? 0.84 : 0.66);
    const size = f.portrait ? 96 : 92;
    const block = (y) => {
        const quote = quoteLines(f, { x, y: y + f.px(150), width, align, size });
        const marker = f.phase(quote.lines * f.motion.stagger, f.motion.enterDuration, 'cubic');
        const markY = y + f.px(150) + quote.height + f.px(36);
        const markX = align === 'right' ? x + width - f.px(180) : align === 'center' ? x + width / 2 - f.px(90) : x;
        const line = drawnPath(`M${markX} ${markY} L${markX + f.px(180)} ${markY}`, f.px(180), marker, { stroke: f.colors.accent, 'stroke-width': f.px(8) });
        const credit = attribution(f, { x, y: markY + f.px(36), width, align, beat: quote.lines + 1 });
        return { svg: quote.svg + line + credit.svg, bottom: credit.bottom };
    };
    const height = heightOf(f, block);
    const y = centred(f, height);
    const ground = overVideo(f, { x, y, width, height }, f.beat(0));
    const mark = f.text({ text: '“', x, y: y - f.px(30), width, size: 260, align, maxLines: 1, color: f.colors.accent });
    return ground + f.enter(f.phase(0, f.motion.enterDuration, 'cubic'), { x, y, width, height: f.px(200) }, mark.svg, { entrance: 'scale' }) + block(y).svg;
}

export function quoteCard(f) {
    const align = f.align('left');
    const { x, width } = f.column(align, f.portrait ? 0.86 : 0.58);
    const pad = f.px(56);
    const inner = width - 2 * pad;
    const block = (y) => {
        const quote = quoteLines(f, { x: x + pad, y: y + pad + f.px(70), width: inner, align, size: 70 });
        const credit = attribution(f, { x: x + pad, y: y + pad + f.px(70) + quote.height + f.px(34), width: inner, align, beat: quote.lines });
        return { svg: quote.svg + credit.svg, bottom: credit.bottom + pad };
    };
    const height = heightOf(f, block);
    const y = centred(f, height);
    const card = panel(f, { x, y, width, height });
    const mark = tag('rect', { x: x + pad, y: y + pad, width: f.px(64), height: f.px(10), rx: f.px(5), fill: f.colors.accent });
    return f.enter(f.beat(0), { x, y, width, height }, card + mark, { entrance: 'scale' }) + block(y).svg;
}
