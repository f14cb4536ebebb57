// Files of a render written whole: a temporary name beside the target, then a
// rename, so an interrupted run never leaves a half-written picture.

import { mkdirSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export function writeWhole(path, data) {
    const temporary = `${path}.${process.pid}.${Math.random().toString(36).slice(2)}.tmp`;
    writeFileSync(temporary, data);
    renameSync(temporary, path);
}

export function outputFolder(settled) {
    if (typeof settled.outputDir !== 'string' || !settled.outputDir) throw new Error('渲染请求无效：缺少 outputDir');
    mkdirSync(settled.outputDir, { recursive: true });
    return settled.outputDir;
}

export function framePath(folder, index) {
    return join(folder, `frame-${String(index).padStart(6, '0')}.png`);
}

// Width of a thumbnail whose longer side is at most 480 pixels.
export function thumbnailWidth({ width, height }) {
    const scale = Math.min(1, 480 / Math.max(width, height));
    return Math.max(1, Math.round(width * scale));
}
