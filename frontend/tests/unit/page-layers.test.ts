import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { pageModules, relativeName, runtimeImports } from "../support/module-graph";

// The page's folders from the bottom up: a module imports only from its own
// layer and those below, so the contract and the model know nothing of the
// store, the store knows nothing of the commands that run through it, and
// nothing below the screens knows a screen.
const layers: readonly (readonly string[])[] = [
    ["language", "trace", "shell", "styles"],
    ["model", "failures"],
    ["bridge"],
    ["store"],
    ["commands"],
    ["agent", "ui"],
    ["features"],
    ["app"],
    ["main.tsx"],
];
const page = join(__dirname, "../../src");
const layerOf = (file: string) => {
    const top = relativeName(page, file).split("/")[0]!;
    return top === ".." ? -1 : layers.findIndex((folders) => folders.includes(top));
};

describe("the page's layers", () => {
    const modules = pageModules(page);

    it("place every folder of the page", () => {
        const unplaced = [...new Set(modules.filter((file) => layerOf(file) < 0).map((file) => relativeName(page, file).split("/")[0]))];
        expect(unplaced, `folders of src/ in no layer: ${unplaced.join(", ")}`).toEqual([]);
    });

    it("import only from their own layer and those below", () => {
        const upward = modules.flatMap((file) =>
            runtimeImports(file)
                .filter((target) => layerOf(target) > layerOf(file))
                .map((target) => `${relativeName(page, file)} imports ${relativeName(page, target)}`),
        );
        expect(upward, `imports against the layers:\n${upward.join("\n")}`).toEqual([]);
    });
});
