// The template catalogue, the same file the program compiles in, read beside
// this package; "custom-scene" is built here, as the program builds it.

import { readFileSync } from 'node:fs';
import { RecordError } from './merge_patch.mjs';

let catalog;

export function templateCatalog() {
    catalog ??= JSON.parse(readFileSync(new URL('../catalog.json', import.meta.url), 'utf8'));
    return catalog;
}

export function customSceneTemplate() {
    return {
        id: 'custom-scene',
        name: '自定义 MG 场景',
        category: '自定义动画',
        description: 'Agent 自行组合元素、图片、图表与关键帧',
        effect: '独立场景 · 持续编辑',
        version: 1,
        engine: 'remotion',
        duration: 7,
        fields: [],
        defaults: { text: '自定义 MG 场景', mode: 'overlay', motion: { entrance: 'none', exitDuration: 0 } },
    };
}

export function findTemplate(id) {
    if (id === 'custom-scene') return customSceneTemplate();
    const found = typeof id === 'string' && templateCatalog().find((entry) => entry.id === id);
    if (!found) throw new RecordError('未知动画模板');
    return structuredClone(found);
}
