import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { listFiles } from "../../build/files.mjs";

const frontend = join(__dirname, "../..");
const dist = join(frontend, "dist");

describe.runIf(existsSync(dist))("the built front end", () => {
    it("holds exactly the 50 files that the program embeds", () => {
        const expected = readFileSync(join(frontend, "build/dist-files.txt"), "utf8").split("\n").filter(Boolean);
        expect(expected).toHaveLength(50);
        expect(listFiles(dist).sort()).toEqual([...expected].sort());
    });

    it("has a page with the dark theme, the four sheets in order, the root and the module script", () => {
        const page = readFileSync(join(dist, "index.html"), "utf8");
        expect(page).toMatch(/^<!doctype html>/i);
        expect(page).toMatch(/<html lang="en" data-theme="dark">/);
        expect(page).toMatch(/<meta charset="UTF-8"/);
        expect(page).toMatch(/<meta name="viewport" content="width=device-width, initial-scale=1.0"/);
        expect(page).toMatch(/<title>vantrel<\/title>/);
        const sheets = [...page.matchAll(/<link rel="stylesheet" href="([^"]+)"/g)].map((match) => match[1]);
        expect(sheets).toEqual(["./brand/styles/tokens.css", "./brand/styles/fonts.css", "./app.css", "./main.css"]);
        expect(page).toMatch(/<body>\s*<div id="root"><\/div>\s*<script type="module" src="\.\/main\.js"><\/script>\s*<\/body>/);
        // No inline script or style: the page's policy admits none.
        expect(page).not.toMatch(/<script(?![^>]*\bsrc=)[^>]*>/);
        expect(page).not.toMatch(/<style/);
    });

    it("ships one self-contained module script", () => {
        const script = readFileSync(join(dist, "main.js"), "utf8");
        expect(script).not.toMatch(/\bimport\s*\(|\bfrom\s*["']\.\//);
    });
});
