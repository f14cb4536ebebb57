// Contact sheets for looking at a drawing: one PNG of tiles, a row per case
// (sample or fullest items, over video or full), a column per moment
// (mid-entrance, hold, mid-exit).
//
//   node motion/scripts/contact-sheet.mjs <templateId> <out.png> [WIDTHxHEIGHT]
//   node motion/scripts/contact-sheet.mjs --request <request.json> <out.png> [seconds,...]
//
// The second form draws any request (a custom scene, say) at the given moments.

import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Resvg } from '@resvg/resvg-js';
import { buildRenderer } from '../build.mjs';

// The modules run from a fresh build, where the fonts sit beside them.
const built = mkdtempSync(join(tmpdir(), 'contact-sheet-'));
process.on('exit', () => rmSync(built, { recursive: true, force: true }));
const dist = buildRenderer(join(built, 'motion'));
const load = (path) => import(join(dist, 'src', path));
const { templateCatalog } = await load('catalog.mjs');
const { drawFrame } = await load('draw/frame_document.mjs');
const { escapeXml, tag } = await load('draw/svg_text.mjs');
const { TEXT_FAMILY, TEXT_FONT } = await load('fonts.mjs');
const { posterSeconds, settleRequest } = await load('render_request.mjs');

const TILE = 640;
const LABEL = 34;

// The frame's SVG as a tile: its ids made unique on the sheet, placed and scaled.
function tileSvg(svg, index, { x, y, width, height }) {
    const prefixed = svg.replace(/ id="([^"]+)"/g, ` id="t${index}-$1"`).replace(/url\(#([^)]+)\)/g, `url(#t${index}-$1)`);
    const inner = prefixed.replace(/^<svg [^>]*>/, '').replace(/<\/svg>$/, '');
    const viewBox = /viewBox="([^"]+)"/.exec(svg)[1];
    return tag('svg', { x, y, width, height, viewBox, preserveAspectRatio: 'xMidYMid meet' }, inner);
}

// Over video the tile stands on a busy picture, so that gaps in the ground show.
function videoStandIn(box, index) {
    const id = `video-${index}`;
    return `<defs><linearGradient id="${id}" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#5a6b7a"/>` +
        `<stop offset="0.5" stop-color="#a08a6a"/><stop offset="1" stop-color="#2d3a2f"/></linearGradient></defs>` +
        tag('rect', { ...box, fill: `url(#${id})` });
}

function caption(text, x, y) {
    return tag('text', { x, y, 'font-family': TEXT_FAMILY, 'font-size': 20, 'font-weight': 700, fill: '#e8e8e8' }, escapeXml(text));
}

function momentsOf(settled) {
    const { motion } = settled.params;
    const entering = motion.delay + motion.enterDuration * 0.5 + Math.min(2, settled.params.items.length) * motion.stagger * 0.5;
    const leaving = settled.duration - Math.max(motion.exitDuration, 1 / settled.fps) / 2;
    return [['mid-entrance', entering], ['hold', posterSeconds(settled)], ['mid-exit', leaving]];
}

// The fullest item list the template's rules accept.
function fullestItems(templateId, base) {
    for (let count = 8; count > 0; count -= 1) {
        const items = Array.from({ length: count }, (_, i) => ({
            label: `第${i + 1}项较长的内容标签`, detail: `补充说明文字 ${i + 1}`, value: (i + 1) * 1250 + 7, checked: i % 3 !== 2,
        }));
        try {
            settleRequest({ ...base, params: { items } });
            return items;
        } catch {
            // above this template's limit
        }
    }
    return null;
}

function sheet(rows, tileWidth, tileHeight) {
    const width = rows[0].tiles.length * (tileWidth + 10) + 10;
    const height = rows.length * (tileHeight + LABEL + 10) + 10;
    let body = tag('rect', { width, height, fill: '#202226' });
    let index = 0;
    rows.forEach((row, r) => {
        const y = 10 + r * (tileHeight + LABEL + 10);
        row.tiles.forEach(({ svg, name, seconds }, c) => {
            const x = 10 + c * (tileWidth + 10);
            const box = { x, y: y + LABEL, width: tileWidth, height: tileHeight };
            index += 1;
            body += (row.video ? videoStandIn(box, index) : '') + tileSvg(svg, index, box) +
                caption(`${row.name} · ${name} ${seconds.toFixed(2)} s`, x, y + 24);
        });
    });
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="${width}" height="${height}">${body}</svg>`;
    return new Resvg(svg, { font: { fontFiles: [TEXT_FONT], loadSystemFonts: false, defaultFontFamily: TEXT_FAMILY } }).render().asPng();
}

function tileSize(width, height) {
    return width >= height ? [TILE, Math.round((TILE * height) / width)] : [Math.round((TILE * width) / height), TILE];
}

function templateSheet(templateId, out, size = '1920x1080') {
    const [width, height] = size.split('x').map(Number);
    const entry = templateCatalog().find((e) => e.id === templateId);
    if (!entry) throw new Error(`no template ${templateId}`);
    const base = { mode: 'frames', templateId, width, height, fps: 30, duration: entry.duration, imageSources: {} };
    const cases = [['sample', {}]];
    const items = entry.fields.includes('items') ? fullestItems(templateId, base) : null;
    if (items) cases.push([`${items.length} items`, { items }]);
    const rows = [];
    for (const [name, params] of cases) {
        for (const mode of ['overlay', 'full']) {
            const settled = settleRequest({ ...base, params: { ...params, mode } });
            rows.push({ name: `${name} · ${mode}`, video: mode === 'overlay',
                tiles: momentsOf(settled).map(([moment, seconds]) => ({ name: moment, seconds, svg: drawFrame(settled, seconds).svg })) });
        }
    }
    writeFileSync(out, sheet(rows, ...tileSize(width, height)));
}

function requestSheet(path, out, seconds = '0.5,1.5,3') {
    const settled = settleRequest(JSON.parse(readFileSync(path, 'utf8')));
    const tiles = seconds.split(',').map(Number).map((s) => ({ name: 'at', seconds: s, svg: drawFrame(settled, s).svg }));
    writeFileSync(out, sheet([{ name: settled.templateId, video: settled.params.mode === 'overlay', tiles }], ...tileSize(settled.width, settled.height)));
}

const [first, ...rest] = process.argv.slice(2);
if (first === '--request') requestSheet(...rest);
else if (first) templateSheet(first, ...rest);
else {
    process.stderr.write('usage: contact-sheet.mjs <templateId> <out.png> [WxH] | --request <request.json> <out.png> [seconds,...]\n');
    process.exitCode = 2;
}
