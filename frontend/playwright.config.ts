import { defineConfig } from "@playwright/test";
import { chromiumExecutable } from "./tests/support/chromium";

// One worker and no retries: the suite is small, and CI's machine has two
// cores. The browser is Debian's Chromium, never one that Playwright fetches.
export default defineConfig({
    testDir: "tests/browser",
    globalSetup: "./tests/support/build-harness.ts",
    outputDir: "test-results",
    workers: 1,
    retries: 0,
    timeout: 30_000,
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
