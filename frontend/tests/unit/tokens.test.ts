import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

const dist = join(__dirname, "../../dist");
const tokensSheet = join(dist, "brand/styles/tokens.css");
const componentSheet = join(dist, "app.css");
// Without a built dist the checks are skipped, and their titles say why.
const unbuilt = (name: string, sheet: string) => (existsSync(sheet) ? name : `${name} (skipped: ${sheet} is not built; run scripts/build-frontend)`);

/** The declarations of each rule of a flat style sheet (no nesting), by selector. */
function rules(css: string): Map<string, Map<string, string>> {
    const found = new Map<string, Map<string, string>>();
    const withoutComments = css.replace(/\/\*[\s\S]*?\*\//g, "");
    for (const [, selector, body] of withoutComments.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
        const declarations = new Map<string, string>();
        for (const declaration of body.split(";")) {
            const colon = declaration.indexOf(":");
            if (colon > 0) declarations.set(declaration.slice(0, colon).trim(), declaration.slice(colon + 1).trim());
        }
        found.set(selector.trim().replace(/\s+/g, " "), declarations);
    }
    return found;
}

const darkColours: Record<string, string> = {
    bg: "#151515",
    surface: "#1C1F23",
    raised: "#22262C",
    hover: "#2B3037",
    text: "#F5F6F7",
    "text-secondary": "#A6ADB7",
    "text-muted": "#9AA3AF",
    line: "#363C45",
    "control-border": "#929AA6",
    accent: "#D4F54A",
    "on-accent": "#151515",
    "accent-hover": "#C5E63E",
    "accent-pressed": "#B5D52F",
    "accent-ink": "#D4F54A",
    selection: "#30391B",
    focus: "#D4F54A",
    "media-stage": "#0B0C0E",
    danger: "#FCA5A5",
    warning: "#F5CB7D",
    success: "#86EFAC",
    info: "#93C5FD",
    "disabled-bg": "#2B3037",
    "disabled-text": "#87909D",
};

const lightColours: Record<string, string> = {
    bg: "#FFFFFF",
    surface: "#F6F7F8",
    raised: "#FFFFFF",
    hover: "#ECEEF0",
    text: "#151515",
    "text-secondary": "#62666B",
    "text-muted": "#626A73",
    line: "#E2E5E8",
    "control-border": "#878E98",
    accent: "#D4F54A",
    "on-accent": "#151515",
    "accent-hover": "#C5E63E",
    "accent-pressed": "#B5D52F",
    "accent-ink": "#526800",
    selection: "#F0F7D0",
    focus: "#526800",
    "media-stage": "#0B0C0E",
    danger: "#B42318",
    warning: "#8A4B00",
    success: "#166534",
    info: "#1D4ED8",
    "disabled-bg": "#ECEEF0",
    "disabled-text": "#757B83",
};

const typeScale: Record<string, [number, number, number, string]> = {
    "web-display": [64, 72, 600, "-0.03em"],
    "web-h1": [48, 56, 600, "-0.025em"],
    "web-h2": [32, 40, 600, "-0.02em"],
    "web-body": [16, 26, 400, "0em"],
    "app-title": [20, 28, 600, "-0.01em"],
    "app-section": [16, 24, 600, "0em"],
    "app-body": [14, 22, 400, "0em"],
    "app-label": [13, 20, 500, "0em"],
    caption: [12, 18, 400, "0em"],
    timecode: [12, 18, 400, "0em"],
    metadata: [11, 16, 400, "0em"],
};

const sizes: Record<string, number> = {
    "control-compact": 28,
    "control-small": 32,
    "control-default": 36,
    "control-touch": 44,
    "control-web": 48,
    "app-topbar": 52,
    "web-nav": 72,
    "web-nav-mobile": 64,
    assistant: 320,
    "asset-bin": 224,
    "timeline-toolbar": 40,
    "timeline-ruler": 28,
    "track-header": 88,
    "track-video": 80,
    "track-audio": 64,
    "dialog-small": 400,
    "dialog-default": 560,
    "dialog-large": 720,
    "web-container": 1200,
};

function sharedTokens(): Record<string, string> {
    const tokens: Record<string, string> = {
        "brand-lime": "#D4F54A",
        "brand-ink": "#151515",
        "brand-white": "#FFFFFF",
        "radius-clip": "4px",
        "radius-control": "8px",
        "radius-menu": "12px",
        "radius-dialog": "16px",
        "radius-pill": "999px",
        "motion-fast": "120ms",
        "motion-base": "160ms",
        "motion-overlay": "200ms",
        "motion-easing": "cubic-bezier(0.2, 0, 0, 1)",
        "shadow-menu": "0 8px 24px rgba(0,0,0,0.12)",
        "shadow-dialog": "0 20px 64px rgba(0,0,0,0.20)",
    };
    for (const step of [0, 2, 4, 8, 12, 16, 20, 24, 32, 48, 64, 96, 128]) tokens[`space-${step}`] = `${step}px`;
    for (const [name, value] of Object.entries(sizes)) tokens[`size-${name}`] = `${value}px`;
    for (const [style, [size, lineHeight, weight, tracking]] of Object.entries(typeScale)) {
        tokens[`type-${style}-size`] = `${size}px`;
        tokens[`type-${style}-line-height`] = `${lineHeight}px`;
        tokens[`type-${style}-weight`] = String(weight);
        tokens[`type-${style}-tracking`] = tracking;
    }
    return tokens;
}

const prefixed = (tokens: Record<string, string>) => Object.fromEntries(Object.entries(tokens).map(([name, value]) => [`--vt-${name}`, value]));

describe.runIf(existsSync(tokensSheet))(unbuilt("design tokens", tokensSheet), () => {
    // Collecting a skipped block still runs its body: the sheet is read only when it exists.
    const sheet = existsSync(tokensSheet) ? rules(readFileSync(tokensSheet, "utf8")) : new Map<string, Map<string, string>>();
    const root = sheet.get(':root, :root[data-theme="light"]');
    const dark = sheet.get(':root[data-theme="dark"]');

    it("has one rule for the root and the light theme and one for the dark theme", () => {
        expect([...sheet.keys()]).toEqual([':root, :root[data-theme="light"]', ':root[data-theme="dark"]']);
    });

    it("gives every colour its dark value and the dark colour scheme under the dark theme", () => {
        expect(Object.fromEntries(dark!)).toEqual({ "color-scheme": "dark", ...prefixed(darkColours) });
    });

    it("gives the root the light colours and every shared token", () => {
        expect(Object.fromEntries(root!)).toMatchObject({ "color-scheme": "light", ...prefixed(lightColours), ...prefixed(sharedTokens()) });
    });

    it("names every custom property with the prefix and declares nothing the style does not list", () => {
        const expected = new Set(["color-scheme", ...Object.keys(prefixed({ ...lightColours, ...sharedTokens() })), "--vt-font-sans", "--vt-font-mono"]);
        for (const name of root!.keys()) expect(expected.has(name), name).toBe(true);
    });

    it("puts Inter first and Noto Sans SC second in the sans stack, and JetBrains Mono first in the mono stack", () => {
        expect(root!.get("--vt-font-sans")).toMatch(/^"Inter", "Noto Sans SC", "PingFang SC", "Microsoft YaHei", .*sans-serif$/);
        expect(root!.get("--vt-font-mono")).toMatch(/^"JetBrains Mono", "SFMono-Regular", Menlo, .*monospace$/);
    });
});

describe.runIf(existsSync(componentSheet))(unbuilt("component layer", componentSheet), () => {
    it("sets the component kit's names on the tokens", () => {
        const css = readFileSync(componentSheet, "utf8");
        const names: Record<string, string> = {
            "--radius": "6px",
            "--background": "var(--vt-bg)",
            "--foreground": "var(--vt-text)",
            "--card": "var(--vt-surface)",
            "--card-foreground": "var(--vt-text)",
            "--popover": "var(--vt-raised)",
            "--popover-foreground": "var(--vt-text)",
            "--primary": "var(--vt-accent)",
            "--primary-foreground": "var(--vt-on-accent)",
            "--secondary": "var(--vt-raised)",
            "--secondary-foreground": "var(--vt-text)",
            "--muted": "var(--vt-hover)",
            "--muted-foreground": "var(--vt-text-secondary)",
            "--accent": "var(--vt-hover)",
            "--accent-foreground": "var(--vt-text)",
            "--destructive": "var(--vt-danger)",
            "--destructive-foreground": "var(--vt-brand-white)",
            "--border": "var(--vt-line)",
            "--input": "var(--vt-control-border)",
            "--ring": "var(--vt-focus)",
        };
        const declared = new Map([...css.matchAll(/(?:^|[;{])\s*(--[a-z-]+)\s*:\s*([^;}]+)/g)].map((m) => [m[1], m[2].trim()]));
        for (const [name, value] of Object.entries(names)) expect(declared.get(name), name).toBe(value);
    });
});
