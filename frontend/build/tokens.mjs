// Writes the design tokens of brand/styles/tokens.json as the custom
// properties of tokens.css: the shared tokens and the light colours on the
// root (a page without a theme, or "light"), the dark colours under
// data-theme="dark".

const px = (value) => (typeof value === "number" ? `${value}px` : value);

function sharedDeclarations(tokens) {
    const declarations = [];
    const add = (name, value) => declarations.push([name, value]);
    for (const [name, value] of Object.entries(tokens.brand)) add(`brand-${name}`, value);
    for (const [name, value] of Object.entries(tokens.font)) add(`font-${name}`, value);
    for (const step of tokens.space) add(`space-${step}`, px(step));
    for (const [name, value] of Object.entries(tokens.radius)) add(`radius-${name}`, px(value));
    for (const [name, value] of Object.entries(tokens.size)) add(`size-${name}`, px(value));
    for (const [name, value] of Object.entries(tokens.motion)) add(`motion-${name}`, value);
    for (const [name, value] of Object.entries(tokens.shadow)) add(`shadow-${name}`, value);
    for (const [style, [size, lineHeight, weight, tracking]] of Object.entries(tokens.type)) {
        add(`type-${style}-size`, px(size));
        add(`type-${style}-line-height`, px(lineHeight));
        add(`type-${style}-weight`, String(weight));
        add(`type-${style}-tracking`, tracking);
    }
    return declarations;
}

function themeDeclarations(tokens, theme) {
    const column = tokens.themes.indexOf(theme);
    if (column < 0) throw new Error(`tokens.json has no theme ${theme}`);
    return Object.entries(tokens.colors).map(([name, values]) => [name, values[column]]);
}

function block(selector, prefix, colorScheme, declarations) {
    const lines = [`  color-scheme: ${colorScheme};`, ...declarations.map(([name, value]) => `  ${prefix}${name}: ${value};`)];
    return `${selector} {\n${lines.join("\n")}\n}\n`;
}

export function tokensCss(tokens) {
    return [
        "/* Design tokens, generated from tokens.json by the front end's build. */\n",
        block(':root,\n:root[data-theme="light"]', tokens.prefix, "light", [...sharedDeclarations(tokens), ...themeDeclarations(tokens, "light")]),
        block(':root[data-theme="dark"]', tokens.prefix, "dark", themeDeclarations(tokens, "dark")),
    ].join("\n");
}
