// Playwright's global set-up: builds the test pages' scripts (tests/harness/*.tsx,
// components of the page shown on their own) into .cache/harness, which the
// static server serves under /__harness__/.
import { readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";

const frontend = join(dirname(fileURLToPath(import.meta.url)), "../..");
export const harnessFolder = join(frontend, ".cache/harness");

export default async function buildHarness(): Promise<void> {
    const pages = readdirSync(join(frontend, "tests/harness")).filter((name) => name.endsWith(".tsx"));
    await build({
        configFile: false,
        root: frontend,
        publicDir: false,
        logLevel: "warn",
        build: {
            outDir: harnessFolder,
            emptyOutDir: true,
            minify: false,
            modulePreload: false,
            rollupOptions: {
                input: Object.fromEntries(pages.map((name) => [name.replace(/\.tsx$/, ""), join(frontend, "tests/harness", name)])),
                output: { entryFileNames: "[name].js", chunkFileNames: "[name]-chunk.js", assetFileNames: "[name][extname]" },
            },
        },
    });
}
