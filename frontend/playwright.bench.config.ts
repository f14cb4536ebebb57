import { defineConfig } from "@playwright/test";
import base from "./playwright.config";

// The browser benchmarks: one worker, so that they do not share the cores
// with each other; run by hand (npm run bench:browser), never in the tests.
export default defineConfig({
    ...base,
    testDir: "tests/bench-browser",
    testMatch: "**/*.bench.ts",
    workers: 1,
    fullyParallel: false,
    timeout: 600_000,
});
