// File helpers of the build and the tests: listing a folder as the page's
// paths, and copying one folder over another without touching unchanged files.
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { dirname, join, relative, sep } from "node:path";

/** Every file below `folder` as a path with a leading "/" and forward slashes. */
export function listFiles(folder) {
    const paths = [];
    const walk = (current) => {
        for (const entry of readdirSync(current, { withFileTypes: true })) {
            const full = join(current, entry.name);
            if (entry.isDirectory()) walk(full);
            else paths.push("/" + relative(folder, full).split(sep).join("/"));
        }
    };
    walk(folder);
    return paths;
}

function sameBytes(a, b) {
    return existsSync(b) && statSync(a).size === statSync(b).size && readFileSync(a).equals(readFileSync(b));
}

/** Makes `target` hold exactly the files of `source`; files with equal bytes are left as they are. */
export function syncFolder(source, target) {
    mkdirSync(target, { recursive: true });
    const wanted = new Set(listFiles(source));
    for (const path of listFiles(target)) if (!wanted.has(path)) rmSync(join(target, path));
    for (const path of wanted) {
        const from = join(source, path);
        const to = join(target, path);
        if (sameBytes(from, to)) continue;
        mkdirSync(dirname(to), { recursive: true });
        rmSync(to, { force: true });
        copyFileSync(from, to);
    }
    removeEmptyFolders(target);
}

function removeEmptyFolders(folder) {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
        if (!entry.isDirectory()) continue;
        const full = join(folder, entry.name);
        removeEmptyFolders(full);
        if (readdirSync(full).length === 0) rmSync(full, { recursive: true });
    }
}
