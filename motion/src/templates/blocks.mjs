// Pieces that several templates share: the title, subtitle and source of a
// column, a drawn stroke, a panel.

import { formatNumber, ownDecimals } from '../draw/number_text.mjs';
import { escapeXml, tag } from '../draw/svg_text.mjs';
import { TEXT_FAMILY, measureWidth } from '../draw/text_lines.mjs';

export { drawnPath } from '../draw/svg_text.mjs';

// Title, subtitle and source stacked in a column, each entering on its beat.
export function headline(f, { x, y, width, align = 'left', size = 120, subSize = 44, maxLines = 3, gap = 28,
    beats = [0, 1, 2], withSource = true, titleColor = f.colors.ink, typed = 1, backdrop = true }) {
    // The typewriter entrance types the title instead of moving it.
    const typing = f.motion.entrance === 'typewriter' && typed === 1;
    const shown = typing ? f.phase(beats[0] * f.motion.stagger, Math.max(f.motion.enterDuration, [...f.params.text].length * 0.06), 'linear') : typed;
    const title = f.text({ text: f.params.text, x, y, width, size, align, maxLines, color: titleColor, typed: shown });
    let svg = typing ? title.svg : f.enter(f.beat(beats[0]), { x, y, width, height: title.height }, title.svg);
    let bottom = y + title.height;
    if (f.params.subtitle) {
        const sub = f.text({ text: f.params.subtitle, x, y: bottom + f.px(gap), width, size: subSize, weight: 400,
            align, maxLines: 2, color: f.colors.muted });
        svg += f.enter(f.beat(beats[1]), { x, y: bottom, width, height: sub.height + f.px(gap) }, sub.svg);
        bottom += f.px(gap) + sub.height;
    }
    if (withSource && f.params.source) {
        const source = f.text({ text: f.params.source, x, y: bottom + f.px(gap * 1.4), width, size: 26, weight: 400,
            align, maxLines: 1, color: f.colors.muted });
        svg += f.enter(f.beat(beats[2]), { x, y: bottom, width, height: source.height + f.px(gap * 1.4) }, source.svg);
        bottom += f.px(gap * 1.4) + source.height;
    }
    if (backdrop) svg = overVideo(f, { x, y, width, height: bottom - y }, f.beat(beats[0])) + svg;
    return { svg, bottom, title };
}

// Over video, type that stands on the ground gets a panel of the ground behind it.
export function overVideo(f, { x, y, width, height }, p = 1) {
    if (f.params.mode !== 'overlay' || p <= 0) return '';
    const pad = f.px(36);
    return tag('g', { opacity: Math.min(1, p * 1.5) }, panel(f, { x: x - pad, y: y - pad, width: width + 2 * pad, height: height + 2 * pad, fill: f.colors.ground, opacity: 0.88 }));
}

export function panel(f, { x, y, width, height, fill = f.colors.surface, opacity = 0.94, radius = f.params.radius }) {
    return tag('rect', { x: x + f.px(6), y: y + f.px(10), width, height, rx: f.px(radius), fill: '#000000', 'fill-opacity': 0.18 }) +
        tag('rect', { x, y, width, height, rx: f.px(radius), fill, 'fill-opacity': opacity });
}

// Vertical placement of a block of `height` within the safe area.
export function centred(f, height) {
    return Math.max(f.margin.y, (f.height - height) / 2);
}

// The band along the bottom where people's names and overlays sit over video.
export function lowerBand(f, height) {
    return f.height - f.margin.y - height;
}

// Lays a block out once at the top to learn its height, without keeping
// what that pass defined, so that it can then be placed for real.
export function heightOf(f, draw) {
    const saved = f.defs.length;
    const { bottom } = draw(0);
    f.defs.length = saved;
    return bottom;
}

// A figure sized by its final text, so that it does not jump while it counts:
// `now` drawn at the size `final` fits `width` with, an optional unit after it.
export function figureText(f, { now, final, unit = '', x, y, width, size, color = f.colors.figure, align = 'left', unitColor = f.colors.muted }) {
    const unitShare = 0.4;
    const natural = f.px(size) * f.params.fontScale;
    const unitWidth = (fontSize) => (unit ? fontSize * 0.12 + measureWidth(unit, fontSize * unitShare) : 0);
    const full = measureWidth(final, natural) + unitWidth(natural);
    const fontSize = Math.max(natural * 0.3, natural * Math.min(1, width / Math.max(1, full)));
    const drawnWidth = measureWidth(now, fontSize) + unitWidth(fontSize);
    const left = x + { left: 0, center: (width - drawnWidth) / 2, right: width - drawnWidth }[align];
    const baseline = y + fontSize * 0.95;
    const font = { 'font-family': TEXT_FAMILY, 'font-weight': 700 };
    let svg = tag('text', { x: left, y: baseline, ...font, 'font-size': fontSize, fill: color }, escapeXml(now));
    if (unit)
        svg += tag('text', { x: left + measureWidth(now, fontSize) + fontSize * 0.12, y: baseline, ...font, 'font-size': fontSize * unitShare, fill: unitColor }, escapeXml(unit));
    return { svg, height: fontSize * 1.2, fontSize, width: drawnWidth };
}

// An item's value as its figure ("" when the item has none).
export function itemFigure(item) {
    return item.value ? formatNumber(item.value, { decimals: ownDecimals(item.value) }) : '';
}

// The detail of an item, its value in front when it has one.
export function itemDetail(item) {
    return [itemFigure(item), item.detail].filter(Boolean).join(' · ');
}

// A headline at the top of the safe area and the box below it that the
// template's body fills; the source, when there is one, goes under the body.
export function headedBody(f, { size = 84, subSize = 38, align = f.align('left'), beats = [0, 1, 2], gap = 56, headShare = f.portrait ? 1 : 0.78 }) {
    const x = f.margin.x;
    const width = f.width - 2 * f.margin.x;
    const headWidth = width * headShare;
    const headX = align === 'right' ? x + width - headWidth : align === 'center' ? x + (width - headWidth) / 2 : x;
    const head = headline(f, { x: headX, y: f.margin.y, width: headWidth, align, size, subSize, maxLines: 2, beats,
        withSource: false, backdrop: false });
    const sourceHeight = f.params.source ? f.px(56) : 0;
    const top = head.bottom + f.px(gap);
    const body = { x, y: top, width, height: Math.max(f.px(80), f.height - f.margin.y - sourceHeight - top) };
    // Over video one panel stands behind the headline, the body and the source line under it.
    const ground = { x, y: f.margin.y, width, height: top + body.height + sourceHeight - f.margin.y };
    return { head, body, align, ground };
}

// The source line under a body, small and muted.
export function sourceLine(f, { x, y, width, align = 'left', beat = 3 }) {
    if (!f.params.source) return '';
    const source = f.text({ text: f.params.source, x, y: y + f.px(18), width, size: 24, weight: 400, align, maxLines: 1, color: f.colors.muted });
    return f.enter(f.beat(beat), { x, y, width, height: source.height + f.px(18) }, source.svg);
}
