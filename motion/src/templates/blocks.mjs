// Pieces that several templates share: the title, subtitle and source of a
// column, a drawn stroke, a panel.

import { num, tag } from '../draw/svg_text.mjs';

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

// A path drawn from its start to `p` of its length (lengths are estimated by the caller).
export function drawnPath(d, length, p, attributes) {
    if (p <= 0) return '';
    return tag('path', { d, fill: 'none', 'stroke-linecap': 'round', 'stroke-linejoin': 'round',
        'stroke-dasharray': `${num(length)} ${num(length)}`, 'stroke-dashoffset': length * (1 - Math.min(1, p)),
        ...attributes });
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
