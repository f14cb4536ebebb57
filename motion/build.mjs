// Fills a renderer folder (motion/dist unless given) with what the program
// looks for beside render.mjs: the script and its modules, the catalogue, the
// two schema files, and a link to the fonts that scripts/make-cover-fonts makes.
// An installed renderer (--installed: bin/motion in the program's folder)
// carries copies of its npm packages and links to the program's own fonts.

import { cpSync, existsSync, mkdirSync, readFileSync, rmSync, symlinkSync } from 'node:fs';
import { basename, dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const PACKAGE = dirname(fileURLToPath(import.meta.url));
const FONTS = resolve(PACKAGE, '..', 'third_party', 'fonts');
const FILES = ['render.mjs', 'catalog.json', 'schema.json', 'scene-schema.json', 'src'];

// Folders of the packages that only the renderer's tests use, which an
// installed renderer leaves out.
function devOnlyPackages() {
    const lock = JSON.parse(readFileSync(join(PACKAGE, 'package-lock.json'), 'utf8'));
    return new Set(Object.entries(lock.packages).filter(([, entry]) => entry.dev).map(([path]) => join(PACKAGE, path)));
}

export function buildRenderer(output = join(PACKAGE, 'dist'), { installed = false } = {}) {
    if (!existsSync(join(PACKAGE, 'node_modules', '@resvg', 'resvg-js')))
        throw new Error('motion/node_modules is missing: run scripts/install-deps (npm ci in motion/)');
    rmSync(output, { recursive: true, force: true });
    mkdirSync(output, { recursive: true });
    for (const name of FILES) cpSync(join(PACKAGE, name), join(output, name), { recursive: true });
    if (installed) {
        symlinkSync(join('..', '..', 'fonts'), join(output, 'fonts'));
        const devOnly = devOnlyPackages();
        cpSync(join(PACKAGE, 'node_modules'), join(output, 'node_modules'), {
            recursive: true,
            dereference: true,
            filter: (source) => basename(source) !== '.bin' && !devOnly.has(source),
        });
        return output;
    }
    symlinkSync(relative(output, FONTS), join(output, 'fonts'));
    // Outside the package the renderer still finds its npm dependencies.
    if (!resolve(output).startsWith(PACKAGE + '/'))
        symlinkSync(join(PACKAGE, 'node_modules'), join(output, 'node_modules'));
    return output;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    const installed = process.argv[2] === '--installed';
    const folder = process.argv[installed ? 3 : 2];
    const output = buildRenderer(folder ? resolve(folder) : undefined, { installed });
    process.stdout.write(`motion renderer built in ${output}\n`);
}
