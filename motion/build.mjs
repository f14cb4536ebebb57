// Fills a renderer folder (motion/dist unless given) with what the program
// looks for beside render.mjs: the script and its modules, the drawing (the
// page's compositions bundled with React into drawing.mjs), the catalogue,
// the two schema files, and a link to the fonts that scripts/make-cover-fonts
// makes. An installed renderer (--installed: bin/motion in the program's
// folder) carries copies of its npm packages and links to the program's own
// fonts; it needs nothing from the checkout.

import { cpSync, existsSync, mkdirSync, readFileSync, rmSync, symlinkSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const PACKAGE = dirname(fileURLToPath(import.meta.url));
const FONTS = resolve(PACKAGE, '..', 'third_party', 'fonts');
const FRONTEND_PACKAGES = resolve(PACKAGE, '..', 'frontend', 'node_modules');
const FILES = ['render.mjs', 'catalog.json', 'schema.json', 'scene-schema.json', 'src'];

// Folders of the packages that only the renderer's tests use, which an
// installed renderer leaves out.
function devOnlyPackages() {
    const lock = JSON.parse(readFileSync(join(PACKAGE, 'package-lock.json'), 'utf8'));
    return new Set(Object.entries(lock.packages).filter(([, entry]) => entry.dev).map(([path]) => join(PACKAGE, path)));
}

// The page's modules and their packages (React, zod) come from the front
// end's own node_modules, bundled by the esbuild that Vite installs there.
function bundleDrawing(output) {
    if (!existsSync(join(FRONTEND_PACKAGES, 'esbuild')))
        throw new Error('frontend/node_modules is missing: run scripts/build-frontend (npm ci in frontend/)');
    const esbuild = createRequire(join(FRONTEND_PACKAGES, 'esbuild', 'package.json'))('esbuild');
    esbuild.buildSync({
        entryPoints: [join(PACKAGE, 'drawing', 'frame_drawing.jsx')],
        outfile: join(output, 'drawing.mjs'),
        bundle: true,
        format: 'esm',
        platform: 'node',
        target: 'node18',
        jsx: 'automatic',
        nodePaths: [FRONTEND_PACKAGES],
        define: { 'process.env.NODE_ENV': '"production"' },
        loader: { '.css': 'empty' },
        // React's Node build requires Node's own modules, which an ES module gets through createRequire.
        banner: { js: "import { createRequire as bundleRequire } from 'node:module'; const require = bundleRequire(import.meta.url);" },
        legalComments: 'eof',
        logLevel: 'error',
    });
}

export function buildRenderer(output = join(PACKAGE, 'dist'), { installed = false } = {}) {
    if (!existsSync(join(PACKAGE, 'node_modules', '@resvg', 'resvg-js')))
        throw new Error('motion/node_modules is missing: run scripts/install-deps (npm ci in motion/)');
    rmSync(output, { recursive: true, force: true });
    mkdirSync(output, { recursive: true });
    for (const name of FILES) cpSync(join(PACKAGE, name), join(output, name), { recursive: true });
    bundleDrawing(output);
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
