// The font files a picture's text is rasterised with. resvg reads a font
// file whole again for every glyph it draws, so each glyph of a 17 MB face
// costs more than the rest of the picture. A frame worker therefore sets
// text in the renderer's Regular and Bold cut down to the characters its
// pictures have set so far, a few kilobytes each; the characters only grow,
// and a picture with one not yet held cuts the faces anew, so a run cuts
// them a few times at most. Opening the faces for cutting costs about as
// much as one picture on the whole faces, so a single picture (a still, a
// thumbnail) takes the whole ones.
//
// The cut files live in one temporary folder per process, made by the
// thread that starts the workers and removed when the process exits.

import { mkdtempSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { threadId } from 'node:worker_threads';
import { TEXT_FONTS, requireFonts } from './fonts.mjs';
import { openFont, subsetFont } from './font_subsetter.mjs';

// Every printable ASCII character and the white space, whatever the picture:
// digits and signs of counting numbers come without a new cut.
const ALWAYS = [0x09, 0x0a, 0x0d, ...Array.from({ length: 0x7f - 0x20 }, (_, i) => 0x20 + i)];
const NUMERIC_REFERENCE = /&#(?:x([0-9a-f]+)|([0-9]+));/gi;
const BEYOND_ASCII = /[^\x00-\x7f]/gu;

let folder;
export function textFacesFolder() {
    if (!folder) {
        folder = mkdtempSync(join(tmpdir(), 'vantrel-motion-faces-'));
        const made = folder;
        process.once('exit', () => rmSync(made, { recursive: true, force: true }));
    }
    return folder;
}

// From now on this thread's pictures take faces cut into `shared`, the
// folder of the thread that started it.
let cutting = false;
export function cutTextFaces(shared) {
    folder = shared;
    cutting = true;
}

// The characters beyond ASCII in the markup of a picture, numeric references read.
export function charactersOf(svg) {
    const text = svg.replace(NUMERIC_REFERENCE, (reference, hex, decimal) => {
        const codePoint = hex ? Number.parseInt(hex, 16) : Number(decimal);
        return codePoint <= 0x10ffff ? String.fromCodePoint(codePoint) : reference;
    });
    return new Set((text.match(BEYOND_ASCII) ?? []).map((character) => character.codePointAt(0)));
}

class CutFaces {
    constructor(paths) {
        this.wholeFiles = requireFonts(paths);
        this.fonts = paths.map(openFont);
        this.held = new Set(ALWAYS);
        this.files = [];
        this.cuts = 0;
    }

    filesFor(svg) {
        const before = this.held.size;
        for (const codePoint of charactersOf(svg)) this.held.add(codePoint);
        if (this.files.length === 0 || this.held.size > before) this.cut();
        return this.files;
    }

    cut() {
        for (const file of this.files) if (!this.wholeFiles.includes(file)) unlinkSync(file);
        this.cuts += 1;
        this.files = this.fonts.map((font, i) => {
            const cut = subsetFont(font, this.held);
            // A face the subsetter cannot cut is read whole: slower, the same picture.
            if (!cut) return this.wholeFiles[i];
            const file = join(textFacesFolder(), `${threadId}-${this.cuts}-${i}.otf`);
            writeFileSync(file, cut);
            return file;
        });
    }
}

let faces;
export function textFaceFiles(svg) {
    if (!cutting) return requireFonts(TEXT_FONTS);
    faces ??= new CutFaces(TEXT_FONTS);
    return faces.filesFor(svg);
}
