// A font cut down to the glyphs of some characters, by HarfBuzz's subsetter
// (the WebAssembly build in the harfbuzzjs package). The kept glyphs keep
// their outlines, metrics, names and layout rules, so text set in the cut
// font draws as in the whole one.

import { closeSync, fstatSync, openSync, readFileSync, readSync } from 'node:fs';
import { createRequire } from 'node:module';

const SUBSETTER = createRequire(import.meta.url).resolve('harfbuzzjs/dist/harfbuzz-subset.wasm');
const MEMORY_MODE_READONLY = 1;

// One instance per thread: it takes a few tens of milliseconds to compile.
let harfbuzz;
function subsetter() {
    harfbuzz ??= new WebAssembly.Instance(new WebAssembly.Module(readFileSync(SUBSETTER)), {}).exports;
    return harfbuzz;
}

// A font file held in the subsetter's memory for as long as the thread
// lives, read straight into it: a copy of 17 MB costs as much as the read.
export function openFont(path) {
    const hb = subsetter();
    const file = openSync(path, 'r');
    let length;
    let data;
    try {
        length = fstatSync(file).size;
        data = hb.malloc(length);
        if (!data) throw new Error(`动画字体过大：${path}`);
        for (let done = 0; done < length;) {
            const read = readSync(file, new Uint8Array(hb.memory.buffer, data + done, length - done));
            if (read === 0) throw new Error(`动画字体读取不完整：${path}`);
            done += read;
        }
    } finally {
        closeSync(file);
    }
    const blob = hb.hb_blob_create(data, length, MEMORY_MODE_READONLY, 0, 0);
    const face = hb.hb_face_create(blob, 0);
    hb.hb_blob_destroy(blob);
    return face;
}

// The font file of `face` with only the glyphs that `codePoints` reach;
// undefined when the subsetter fails.
export function subsetFont(face, codePoints) {
    const hb = subsetter();
    const input = hb.hb_subset_input_create_or_fail();
    if (!input) return undefined;
    const unicodes = hb.hb_subset_input_unicode_set(input);
    for (const codePoint of codePoints) hb.hb_set_add(unicodes, codePoint);
    const cut = hb.hb_subset_or_fail(face, input);
    hb.hb_subset_input_destroy(input);
    if (!cut) return undefined;
    const blob = hb.hb_face_reference_blob(cut);
    const length = hb.hb_blob_get_length(blob);
    const start = hb.hb_blob_get_data(blob, 0);
    const file = Buffer.from(new Uint8Array(hb.memory.buffer, start, length));
    hb.hb_blob_destroy(blob);
    hb.hb_face_destroy(cut);
    return length ? file : undefined;
}
