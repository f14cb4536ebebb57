import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { pageModules, reachableModules, relativeName, runtimeImports } from "../support/module-graph";

// The page's dialogs are the screens' modules that draw the shared dialog
// widgets; the frame mounts each one, itself or through the screens it holds.
// A dialog written but left out of app/frame.tsx is never shown.
const page = join(__dirname, "../../src");
const frame = join(page, "app/frame.tsx");
const drawsDialog = /<(?:Dialog|FormDialog)[\s>]/;

const dialogModules = pageModules(join(page, "features")).filter((file) => drawsDialog.test(readFileSync(file, "utf8")));
const names = (files: Iterable<string>) => [...files].map((file) => relativeName(page, file)).sort();

describe("the frame's dialogs", () => {
    it("finds the dialogs of the screens", () => {
        expect(names(dialogModules)).toEqual(
            expect.arrayContaining([
                "features/about/about-dialog.tsx",
                "features/project-list/project-list.tsx",
                "features/template-editor/template-editor.tsx",
            ]),
        );
    });

    it("follows value imports and leaves type-only ones out", () => {
        const imported = names(runtimeImports(frame));
        expect(imported).toEqual(expect.arrayContaining(["features/about/about-dialog.tsx", "ui/toast.tsx"]));
        expect(imported).not.toContain("bridge/bridge.ts");
    });

    it("mounts every dialog of the page", () => {
        const mounted = reachableModules(frame);
        const leftOut = names(dialogModules.filter((file) => !mounted.has(file)));
        expect(leftOut, `dialogs the frame (src/app/frame.tsx) does not mount: ${leftOut.join(", ")}`).toEqual([]);
    });
});
