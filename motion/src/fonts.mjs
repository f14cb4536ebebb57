// The renderer's fonts: the folder "fonts" beside render.mjs (a link to the
// cover fonts), never the system's. Pictures set their text in one family,
// a Regular and a Bold face, the same files the page declares at 400 and 700.

import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const FONT_FOLDER = fileURLToPath(new URL('../fonts/', import.meta.url));

export const TEXT_FAMILY = 'Noto Sans SC';
export const TEXT_FONTS = ['NotoSansSC-Regular.otf', 'NotoSansSC-Bold.otf'].map((name) => `${FONT_FOLDER}${name}`);

export function requireFonts(paths) {
    for (const path of paths) if (!existsSync(path)) throw new Error(`缺少动画字体：${path}`);
    return paths;
}
