// The renderer's fonts: the folder "fonts" beside render.mjs (a link to the
// cover fonts), never the system's.

import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { readFontMetrics } from './draw/font_metrics.mjs';

const FONT_FOLDER = fileURLToPath(new URL('../fonts/', import.meta.url));

export const TEXT_FAMILY = 'Noto Sans SC';
export const TEXT_FONT = `${FONT_FOLDER}NotoSansSC-Bold.otf`;

export function requireFont(path) {
    if (!existsSync(path)) throw new Error(`缺少动画字体：${path}`);
    return path;
}

let textMetrics;
export function textFontMetrics() {
    textMetrics ??= readFontMetrics(requireFont(TEXT_FONT));
    return textMetrics;
}
