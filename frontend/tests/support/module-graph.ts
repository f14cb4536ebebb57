// The page's modules and the relative imports between them, read as text:
// what a module pulls in at run time (type-only imports left out).
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";

const importSpecifier = /(?:^|\n)\s*(?:import|export)\s+(type\s+)?(?:[^"';]*?\sfrom\s+)?["'](\.[^"']+)["']|import\(\s*["'](\.[^"']+)["']\s*\)/g;
const moduleExtensions = [".ts", ".tsx"];

/** Every .ts and .tsx file below `folder`, as absolute paths. */
export function pageModules(folder: string): string[] {
    return readdirSync(folder).flatMap((name) => {
        const path = join(folder, name);
        if (statSync(path).isDirectory()) return pageModules(path);
        return moduleExtensions.some((extension) => name.endsWith(extension)) ? [path] : [];
    });
}

function resolveModule(from: string, specifier: string): string | undefined {
    const base = resolve(dirname(from), specifier);
    const candidates = [
        base,
        ...moduleExtensions.map((extension) => base + extension),
        ...moduleExtensions.map((extension) => join(base, `index${extension}`)),
    ];
    return candidates.find((path) => existsSync(path) && statSync(path).isFile());
}

/** The modules `file` imports for their values, resolved to files. */
export function runtimeImports(file: string): string[] {
    const found: string[] = [];
    for (const [, typeOnly, specifier, dynamic] of readFileSync(file, "utf8").matchAll(importSpecifier)) {
        if (typeOnly) continue;
        const target = resolveModule(file, (specifier ?? dynamic)!);
        if (target) found.push(target);
    }
    return found;
}

/** Every module reached from `entry` through imports of values, `entry` among them. */
export function reachableModules(entry: string): Set<string> {
    const reached = new Set<string>();
    const pending = [entry];
    for (let next = pending.pop(); next !== undefined; next = pending.pop()) {
        if (reached.has(next)) continue;
        reached.add(next);
        pending.push(...runtimeImports(next));
    }
    return reached;
}

/** `path` relative to `root`, with forward slashes. */
export const relativeName = (root: string, path: string) => relative(root, path).split("\\").join("/");
