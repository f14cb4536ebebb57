// The plain look every catalogue template draws until its own design lands:
// the theme's ground, an accent bar, the text, the subtitle and the items,
// entering and leaving on the motion record's curves.

import { phaseProgress } from '../motion_progress.mjs';
import { tag } from './svg_text.mjs';
import { textLines } from './text_lines.mjs';

const THEMES = {
    editorial: { ground: '#f3efe6', ink: '#1d1c1a', muted: '#6b655c' },
    studio: { ground: '#15181c', ink: '#f5f4ee', muted: '#a7adb3' },
    tech: { ground: '#0b1411', ink: '#e9f7ef', muted: '#8fb5a4' },
};

export function drawTemplate({ params, width, height, fps, duration }, t) {
    const theme = THEMES[params.theme];
    const motion = params.motion;
    const frame = t * fps;
    const enter = phaseProgress(motion.easing, { delay: motion.delay, duration: motion.enterDuration, fps, frame });
    const exitStart = Math.max(0, duration - motion.exitDuration);
    const exit = motion.exitDuration > 0
        ? phaseProgress('cubic', { delay: exitStart, duration: motion.exitDuration, fps, frame }) : 0;
    const shown = enter * (1 - exit);
    const unit = Math.min(width, height) / 1080;
    const fontSize = 84 * unit * params.fontScale;
    const margin = 96 * unit;
    const panelWidth = width - 2 * margin;
    const shift = (1 - enter) * params.motion.distance * unit * 2;

    let body = '';
    if (params.mode === 'full') body += tag('rect', { width, height, fill: theme.ground });
    let y = 0;
    let content = tag('rect', { width: 120 * unit * enter, height: 10 * unit, fill: params.accent });
    y += 48 * unit;
    content += textLines({ text: params.text, fontSize, color: theme.ink, width: panelWidth, top: y });
    y += fontSize * 1.25 * Math.max(1, Math.ceil(params.text.length * fontSize / panelWidth));
    if (params.subtitle) {
        content += textLines({ text: params.subtitle, fontSize: fontSize * 0.45, fontWeight: 400, color: theme.muted,
            width: panelWidth, top: y });
        y += fontSize * 0.8;
    }
    for (const [index, item] of params.items.entries()) {
        const itemShown = phaseProgress(motion.easing, {
            delay: motion.delay + motion.enterDuration * 0.5 + index * motion.stagger,
            duration: motion.enterDuration, fps, frame,
        });
        const label = `${item.label}${item.detail ? ` · ${item.detail}` : ''}`;
        content += tag('g', { opacity: itemShown }, tag('rect', { y: y + fontSize * 0.2, width: 12 * unit,
            height: 12 * unit, fill: params.accent }) + textLines({ text: label, fontSize: fontSize * 0.4,
            color: theme.ink, width: panelWidth - 32 * unit, top: y, left: 32 * unit, wrap: false }));
        y += fontSize * 0.6;
    }
    // Over video the text sits on a panel of the theme's ground.
    if (params.mode === 'overlay')
        content = tag('rect', { x: -32 * unit, y: -32 * unit, width: panelWidth + 64 * unit, height: y + 64 * unit,
            rx: params.radius * unit, fill: theme.ground, 'fill-opacity': 0.86 }) + content;
    const top = Math.max(margin, (height - y) / 2);
    body += tag('g', { transform: `translate(${margin} ${top + shift})`, opacity: shown }, content);
    return { defs: '', body, usesText: true };
}
