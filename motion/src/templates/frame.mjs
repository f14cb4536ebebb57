// The frame every catalogue template draws in: palette and mode, layout in
// proportion to the picture, fitted text, the motion phases of the motion
// record, picture slots and overlay layers. A template is a function of this
// context that returns SVG text; the frame adds ground, overlays and exit.

import { countedValue, formatNumber } from '../draw/number_text.mjs';
import { phaseProgress } from '../motion_progress.mjs';
import { PNG_DATA_URL, escapeXml, linearGradient, num, pngSize, tag } from '../draw/svg_text.mjs';
import { TEXT_FAMILY } from '../fonts.mjs';
import { ellipsis, measureWidth, wrapLines } from '../draw/text_lines.mjs';
import { palette } from './palette.mjs';

const DIRECTIONS = { up: [0, 1], down: [0, -1], left: [1, 0], right: [-1, 0] };
const ANCHORS = { left: 'start', center: 'middle', right: 'end' };

export class TemplateFrame {
    constructor(settled, t) {
        const { params, width, height, fps, duration } = settled;
        Object.assign(this, { params, width, height, fps, duration, t, settled });
        this.unit = Math.min(width, height) / 1080;
        this.portrait = height > width * 1.15;
        this.wide = width > height * 1.15;
        this.colors = palette(params.theme, params.accent);
        this.motion = params.motion;
        this.frame = t * fps;
        this.defs = [];
        this.ids = 0;
        this.margin = { x: width * (this.portrait ? 0.08 : 0.07), y: height * (this.portrait ? 0.1 : 0.09) };
    }

    id(kind) {
        this.ids += 1;
        return `${kind}-${this.ids}`;
    }

    // Progress of a phase that starts `delay` seconds after the motion's delay.
    phase(delay, duration = this.motion.enterDuration, easing = this.motion.easing) {
        if (this.motion.entrance === 'none') return 1;
        return phaseProgress(easing, { delay: this.motion.delay + delay, duration, fps: this.fps, frame: this.frame });
    }

    // The entrance of the n-th beat (title 0, subtitle 1, items after).
    beat(index) {
        return this.phase(index * this.motion.stagger);
    }

    // Progress of a counter: counterDuration long, on the motion record's curve.
    counter(delay = this.motion.enterDuration * 0.4) {
        return phaseProgress(this.motion.easing,
            { delay: this.motion.delay + delay, duration: this.motion.counterDuration, fps: this.fps, frame: this.frame });
    }

    // The parameter value counted from `from`, with its prefix, suffix and decimals: the text shown now and at the end.
    figure(delay) {
        const { value, from, prefix, suffix, decimals } = this.params;
        const format = (v) => formatNumber(v, { prefix, suffix, decimals });
        return { now: format(countedValue(from, value, this.counter(delay))), final: format(value) };
    }

    get exit() {
        const { exitDuration } = this.motion;
        if (!(exitDuration > 0)) return 0;
        return phaseProgress('cubic', { delay: this.duration - exitDuration, duration: exitDuration, fps: this.fps,
            frame: this.frame });
    }

    px(value) {
        return value * this.unit;
    }

    // Where the text column sits: the parameter, or the template's choice for "auto".
    align(auto = 'left') {
        return this.params.placement === 'auto' ? auto : this.params.placement;
    }

    column(align, share = this.portrait ? 0.84 : 0.62) {
        const width = this.width * (align === 'center' ? Math.min(0.84, share + 0.16) : share);
        const x = align === 'left' ? this.margin.x : align === 'right' ? this.width - this.margin.x - width
            : (this.width - width) / 2;
        return { x, width };
    }

    // Text fitted into `width` in at most `maxLines` lines, shrinking when needed.
    // `typed` shows only that share of the characters (the typewriter entrance).
    text({ text, x, y, width, size, weight = 700, color = this.colors.ink, align = 'left', lineHeight = 1.22,
        maxLines = 3, typed = 1, family = TEXT_FAMILY, opacity }) {
        let fontSize = this.px(size) * this.params.fontScale;
        let lines = wrapLines(text, fontSize, width);
        while (lines.length > maxLines && fontSize > this.px(size) * 0.45) {
            fontSize *= 0.92;
            lines = wrapLines(text, fontSize, width);
        }
        if (lines.length > maxLines) lines = [...lines.slice(0, maxLines - 1), ellipsis(lines.slice(maxLines - 1).join(''), fontSize, width)];
        let remaining = typed >= 1 ? Infinity : Math.floor([...lines.join('')].length * typed);
        const anchorX = x + { left: 0, center: width / 2, right: width }[align];
        const svg = lines.map((line, index) => {
            const shown = [...line].slice(0, Math.max(0, remaining)).join('');
            remaining -= [...line].length;
            return shown ? tag('text', {
                x: anchorX, y: y + (index + 0.5) * lineHeight * fontSize + 0.35 * fontSize, 'font-family': family,
                'font-size': fontSize, 'font-weight': weight, fill: color, 'fill-opacity': opacity,
                'text-anchor': ANCHORS[align],
            }, escapeXml(shown)) : '';
        }).join('');
        const widest = Math.max(0, ...lines.map((line) => measureWidth(line, fontSize)));
        return { svg, height: lines.length * lineHeight * fontSize, fontSize, lines, widest };
    }

    // A block entering by the motion record's entrance at progress `p`.
    enter(p, box, content, { entrance = this.motion.entrance, distance = this.motion.distance } = {}) {
        if (p >= 1 || entrance === 'none') return content;
        if (p <= 0) return '';
        const [dx, dy] = DIRECTIONS[this.motion.direction];
        const away = this.px(distance) * (1 - p);
        switch (entrance) {
        case 'reveal': {
            const clip = this.clipRect(revealBox(box, p, this.motion.direction));
            return tag('g', { 'clip-path': clip }, content);
        }
        case 'typewriter':
            return tag('g', { opacity: p }, content);
        case 'scale': {
            const s = 0.8 + 0.2 * p;
            const cx = box.x + box.width / 2;
            const cy = box.y + box.height / 2;
            return tag('g', { opacity: p, transform: `translate(${num(cx)} ${num(cy)}) scale(${num(s)}) translate(${num(-cx)} ${num(-cy)})` }, content);
        }
        default:
            return tag('g', { opacity: Math.min(1, p * 1.4), transform: `translate(${num(dx * away)} ${num(dy * away)})` }, content);
        }
    }

    clipRect({ x, y, width, height, radius = 0 }) {
        const id = this.id('clip');
        this.defs.push(tag('clipPath', { id }, tag('rect', { x, y, width: Math.max(0, width), height: Math.max(0, height), rx: radius || undefined })));
        return `url(#${id})`;
    }

    linearGradient(stops, direction) {
        const id = this.id('paint');
        this.defs.push(linearGradient(id, stops, direction));
        return `url(#${id})`;
    }

    // The project picture of the first or second image slot, or a drawn sample.
    picture(slot, box, { fit = 'cover', radius = 0 } = {}) {
        const url = slot === 'second'
            ? this.settled.imageSources[this.params.secondImageAssetId]?.url : this.settled.imageUrl;
        const clip = this.clipRect({ ...box, radius });
        const size = PNG_DATA_URL.test(url ?? '') ? pngSize(url) : null;
        if (!size) return tag('g', { 'clip-path': clip }, this.samplePicture(box, slot));
        return tag('g', { 'clip-path': clip }, tag('svg', { x: box.x, y: box.y, width: box.width, height: box.height,
            viewBox: `0 0 ${size.width} ${size.height}`, preserveAspectRatio: fit === 'cover' ? 'xMidYMid slice' : 'xMidYMid meet' },
        tag('image', { width: size.width, height: size.height, 'xlink:href': url })));
    }

    // A calm landscape in the palette, in place of a picture not given.
    samplePicture({ x, y, width, height }, slot) {
        const c = this.colors;
        const sky = this.linearGradient(slot === 'second' ? [[0, c.accent, 0.55], [1, c.surface]] : [[0, c.line], [1, c.surface]], { x2: 0, y2: 1 });
        const hill = (from, peak, to, color, opacity) => tag('path', {
            d: `M${num(x + width * from)} ${num(y + height)} Q${num(x + width * (from + to) / 2)} ${num(y + height * peak)} ${num(x + width * to)} ${num(y + height)} Z`,
            fill: color, 'fill-opacity': opacity,
        });
        return tag('rect', { x, y, width, height, fill: sky }) +
            tag('circle', { cx: x + width * 0.74, cy: y + height * 0.32, r: Math.min(width, height) * 0.11, fill: c.accent, 'fill-opacity': 0.9 }) +
            hill(-0.2, 0.35, 0.75, c.muted, 0.55) + hill(0.3, 0.5, 1.3, c.ink, 0.35);
    }

    overlays() {
        return this.params.overlays.filter((layer) => layer.start <= this.t && this.t < layer.end).map((layer) => {
            const shown = Math.min(1, (this.t - layer.start) / 0.25);
            const x = (layer.x / 100) * this.width;
            const y = (layer.y / 100) * this.height;
            const w = (layer.width / 100) * this.width;
            const h = (layer.height / 100) * this.height;
            const size = layer.fontSize * this.unit;
            const stroke = { stroke: layer.color, 'stroke-width': this.px(5), 'stroke-linecap': 'round', fill: 'none' };
            let body;
            switch (layer.type) {
            case 'badge': {
                const label = this.text({ text: layer.text, x: x + size * 0.6, y: y + (h - size * 1.2) / 2, width: Math.max(w - size * 1.2, size), size: layer.fontSize, maxLines: 1, color: palette('studio', layer.color).onAccent });
                body = tag('rect', { x, y, width: w, height: h, rx: Math.min(h / 2, this.px(this.params.radius)), fill: layer.color }) + label.svg;
                break;
            }
            case 'line':
                body = tag('line', { x1: x, y1: y, x2: x + w * shown, y2: y, ...stroke });
                break;
            case 'arrow': {
                const end = x + w * shown;
                const head = this.px(18);
                body = tag('line', { x1: x, y1: y, x2: end, y2: y, ...stroke }) +
                    tag('path', { d: `M${num(end - head)} ${num(y - head)} L${num(end)} ${num(y)} L${num(end - head)} ${num(y + head)}`, ...stroke });
                break;
            }
            case 'circle':
                body = tag('ellipse', { cx: x + w / 2, cy: y + h / 2, rx: w / 2, ry: h / 2, ...stroke });
                break;
            default:
                body = this.text({ text: layer.text, x, y, width: w, size: layer.fontSize / this.params.fontScale, maxLines: 3, color: layer.color }).svg;
            }
            return tag('g', { opacity: shown < 1 ? shown : undefined }, body);
        }).join('');
    }

    // The whole picture: ground for "full", the template, its exit, the overlays.
    compose(body) {
        const exit = this.exit;
        const [dx, dy] = DIRECTIONS[this.motion.direction];
        const away = -this.px(this.motion.distance) * 0.6 * exit;
        const ground = this.params.mode === 'full' ? tag('rect', { width: this.width, height: this.height, fill: this.colors.ground }) : '';
        const leaving = exit > 0 ? tag('g', { opacity: 1 - exit, transform: `translate(${num(dx * away)} ${num(dy * away)})` }, body) : body;
        return { defs: this.defs.join(''), body: ground + leaving + this.overlays(), usesText: true };
    }
}

function revealBox(box, p, direction) {
    const pad = 4;
    const full = { x: box.x - pad, y: box.y - pad, width: box.width + 2 * pad, height: box.height + 2 * pad };
    if (direction === 'left' || direction === 'right') {
        const width = full.width * p;
        return { ...full, x: direction === 'right' ? full.x : full.x + full.width - width, width };
    }
    const height = full.height * p;
    return { ...full, y: direction === 'down' ? full.y : full.y + full.height - height, height };
}
