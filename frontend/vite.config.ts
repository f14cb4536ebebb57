import { availableParallelism } from "node:os";
import { defineConfig } from "vitest/config";

// One ES module "main.js" and one style sheet "main.css", with fixed names:
// the program embeds dist/ by path, and index.html names both. The files of
// public/ are copied as they are.
export default defineConfig({
    base: "./",
    publicDir: "public",
    build: {
        outDir: "dist",
        target: "es2022",
        cssCodeSplit: false,
        modulePreload: false,
        assetsInlineLimit: 0,
        rollupOptions: {
            input: "src/main.tsx",
            output: {
                format: "es",
                entryFileNames: "main.js",
                chunkFileNames: "main-[name].js",
                assetFileNames: (asset) => (asset.names.some((name) => name.endsWith(".css")) ? "main.css" : "[name][extname]"),
                inlineDynamicImports: true,
            },
        },
    },
    test: {
        include: ["tests/unit/**/*.test.ts", "tests/components/**/*.test.{ts,tsx}"],
        environment: "node",
        // Worker threads start faster than processes; a worker per core, not
        // the default one fewer, which leaves one on CI's two cores.
        pool: "threads",
        maxWorkers: availableParallelism(),
        benchmark: { include: ["tests/bench/**/*.bench.ts"] },
    },
});
