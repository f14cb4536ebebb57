// Builds the front end into dist/: the script and its style sheet (Vite),
// the utility sheet (Tailwind, from the class names the script uses), the
// design tokens, the PNG artwork (rsvg-convert) and the fonts (fonts.py,
// alongside the rest). Everything is made in .cache/stage first and checked against
// dist-files.txt; dist/ then receives only the files whose bytes changed,
// so that the program's build recompresses only those.
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { homedir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { build as viteBuild } from "vite";
import { listFiles, syncFolder } from "./files.mjs";
import { tokensCss } from "./tokens.mjs";

const root = dirname(dirname(fileURLToPath(import.meta.url)));
const stage = join(root, ".cache", "stage");
const dist = join(root, "dist");
// Converted fonts depend only on Debian's font files, so checkouts share them.
const fontCache = join(process.env.XDG_CACHE_HOME || join(homedir(), ".cache"), "vantrel", "page-fonts");

// (output, SVG source below the front end, width, height)
const pictures = [
    ["brand/png/app/app-icon-128.png", "public/brand/svg/app-icon.svg", 128, 128],
    ...["workbuddy", "qwen-work", "opencode", "zcode", "doubao"].map((id) => [`agents/${id}.png`, `artwork/agents/${id}.svg`, 128, 128]),
    ["covers/sun-doodle.png", "artwork/covers/sun-doodle.svg", 1254, 1254],
    ["covers/marker-underline.png", "artwork/covers/marker-underline.svg", 1536, 1024],
    ["covers/paper-label.png", "artwork/covers/paper-label.svg", 1536, 1024],
];

function run(program, args) {
    execFileSync(program, args, { cwd: root, stdio: ["ignore", "inherit", "inherit"] });
}

function runInBackground(program, args) {
    return new Promise((done, fail) => {
        const child = spawn(program, args, { cwd: root, stdio: ["ignore", "inherit", "inherit"] });
        child.once("error", fail);
        child.once("exit", (code, signal) => (code === 0 ? done() : fail(new Error(`${program} failed (${signal ?? `exit ${code}`})`))));
    });
}

/** The fonts, the longest step: made in child processes while the rest is built. */
async function makeFonts() {
    await runInBackground(join(root, "../scripts/make-cover-fonts"), []);
    await runInBackground("/usr/bin/python3", [join(root, "build/fonts.py"), fontCache, stage]);
}

function renderPictures() {
    for (const [output, source, width, height] of pictures) {
        const target = join(stage, output);
        mkdirSync(dirname(target), { recursive: true });
        run("rsvg-convert", ["--width", String(width), "--height", String(height), "--output", target, source]);
    }
}

function writeTokens() {
    const tokens = JSON.parse(readFileSync(join(root, "public/brand/styles/tokens.json"), "utf8"));
    writeFileSync(join(stage, "brand/styles/tokens.css"), tokensCss(tokens));
}

function checkFileList() {
    const expected = readFileSync(join(root, "build/dist-files.txt"), "utf8").split("\n").filter(Boolean).sort();
    const made = listFiles(stage).sort();
    const missing = expected.filter((path) => !made.includes(path));
    const extra = made.filter((path) => !expected.includes(path));
    if (missing.length || extra.length)
        throw new Error(`the build made the wrong files: missing ${missing.join(", ") || "none"}; extra ${extra.join(", ") || "none"}`);
}

rmSync(stage, { recursive: true, force: true });
mkdirSync(stage, { recursive: true });
const fonts = makeFonts();
// Vite must not empty the stage: the fonts are being written into it.
await viteBuild({ root, logLevel: "warn", build: { outDir: stage, emptyOutDir: false } });
run(join(root, "node_modules/.bin/tailwindcss"), ["--input", "src/styles/app.css", "--output", join(stage, "app.css"), "--minify"]);
writeTokens();
renderPictures();
await fonts;
checkFileList();
syncFolder(stage, dist);
