// Advance widths of the renderer's fonts, read from their own tables (cmap,
// hmtx), so that lines wrap where the drawn text actually ends.

import { readFileSync } from 'node:fs';

function tables(data) {
    const count = data.readUInt16BE(4);
    const found = {};
    for (let i = 0; i < count; i += 1) {
        const record = 12 + i * 16;
        found[data.toString('latin1', record, record + 4)] = data.readUInt32BE(record + 8);
    }
    return found;
}

// The Unicode subtable of cmap as a lookup from code point to glyph.
function characterMap(data, cmap) {
    const count = data.readUInt16BE(cmap + 2);
    let format4 = null;
    for (let i = 0; i < count; i += 1) {
        const platform = data.readUInt16BE(cmap + 4 + i * 8);
        const encoding = data.readUInt16BE(cmap + 6 + i * 8);
        const table = cmap + data.readUInt32BE(cmap + 8 + i * 8);
        const format = data.readUInt16BE(table);
        if (format === 12 && (platform === 0 || (platform === 3 && encoding === 10))) return format12(data, table);
        if (format === 4 && (platform === 0 || (platform === 3 && encoding === 1))) format4 ??= table;
    }
    if (format4 !== null) return format4Map(data, format4);
    throw new Error('font without a Unicode character map');
}

function format12(data, table) {
    const groups = data.readUInt32BE(table + 12);
    return (code) => {
        let low = 0;
        let high = groups - 1;
        while (low <= high) {
            const middle = (low + high) >> 1;
            const group = table + 16 + middle * 12;
            const start = data.readUInt32BE(group);
            const end = data.readUInt32BE(group + 4);
            if (code < start) high = middle - 1;
            else if (code > end) low = middle + 1;
            else return data.readUInt32BE(group + 8) + code - start;
        }
        return 0;
    };
}

function format4Map(data, table) {
    const segments = data.readUInt16BE(table + 6) / 2;
    const ends = table + 14;
    const starts = ends + segments * 2 + 2;
    const deltas = starts + segments * 2;
    const offsets = deltas + segments * 2;
    return (code) => {
        if (code > 0xffff) return 0;
        for (let i = 0; i < segments; i += 1) {
            if (code > data.readUInt16BE(ends + i * 2)) continue;
            const start = data.readUInt16BE(starts + i * 2);
            if (code < start) return 0;
            const delta = data.readInt16BE(deltas + i * 2);
            const offset = data.readUInt16BE(offsets + i * 2);
            if (offset === 0) return (code + delta) & 0xffff;
            const glyph = data.readUInt16BE(offsets + i * 2 + offset + (code - start) * 2);
            return glyph === 0 ? 0 : (glyph + delta) & 0xffff;
        }
        return 0;
    };
}

export function readFontMetrics(path) {
    const data = readFileSync(path);
    const at = tables(data);
    const unitsPerEm = data.readUInt16BE(at.head + 18);
    const metrics = data.readUInt16BE(at.hhea + 34);
    const glyphOf = characterMap(data, at.cmap);
    const advances = new Map();
    return {
        // Advance of one character in ems; characters the font lacks take half an em.
        advance(character) {
            const code = character.codePointAt(0);
            if (!advances.has(code)) {
                const glyph = glyphOf(code);
                const index = Math.min(glyph, metrics - 1);
                advances.set(code, glyph === 0 ? 0.5 : data.readUInt16BE(at.hmtx + index * 4) / unitsPerEm);
            }
            return advances.get(code);
        },
    };
}
