import { availableParallelism } from "node:os";
import { defineConfig } from "@playwright/test";
import { chromiumExecutable } from "./tests/support/chromium";
import { screenshotFolder } from "./tests/support/screenshot-folder";

screenshotFolder();

// A worker per core this process may use (two on CI's machine), at most
// four, each test in whichever worker is free: every test has its own page
// and fake shell. No retries. The browser is Debian's Chromium, never one
// that Playwright fetches.
export default defineConfig({
    testDir: "tests/browser",
    globalSetup: "./tests/support/build-harness.ts",
    outputDir: "test-results",
    workers: Math.min(4, availableParallelism()),
    fullyParallel: true,
    retries: 0,
    // Generous waits: a page may take seconds to start on two busy cores.
    timeout: 60_000,
    expect: { timeout: 15_000 },
    reporter: [["list"]],
    use: {
        headless: true,
        viewport: { width: 1280, height: 800 },
        launchOptions: {
            executablePath: chromiumExecutable(),
            // Background services would try the network, which is closed here.
            args: [
                "--no-sandbox",
                "--disable-gpu",
                "--disable-quic",
                "--no-first-run",
                "--disable-background-networking",
                "--disable-component-update",
                "--disable-sync",
            ],
        },
    },
});
