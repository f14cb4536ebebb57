// The front end's lint rules: the recommended JavaScript and type-checked
// TypeScript rules, the rules of React hooks, and the page's layers, whose
// imports run one way: model and failures below the store, the store below
// the commands, the commands below the screens.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

/** What each lower folder of src/ may not import: the folders above it. */
const layers = {
    model: ["store", "commands", "features", "app"],
    failures: ["store", "commands", "features", "app"],
    store: ["commands", "features", "app"],
    commands: ["features", "app"],
};
const layerRules = Object.entries(layers).map(([folder, above]) => ({
    files: [`src/${folder}/**/*.{ts,tsx}`],
    rules: {
        "no-restricted-imports": [
            "error",
            { patterns: above.map((name) => ({ group: [`**/${name}/*`], message: `src/${folder} sits below src/${name}: move what both need lower.` })) },
        ],
    },
}));

export default tseslint.config(
    { ignores: ["node_modules/", "dist/", ".cache/", "test-results/", "screenshots/", "public/", "artwork/"] },
    js.configs.recommended,
    ...tseslint.configs.recommended,
    {
        files: ["**/*.{ts,tsx}"],
        rules: { "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }] },
    },
    {
        // Playwright's fixtures call their `use` argument, which is not React's hook.
        files: ["src/**/*.{ts,tsx}", "tests/harness/**/*.tsx", "tests/components/**/*.tsx"],
        plugins: { "react-hooks": reactHooks },
        rules: reactHooks.configs.recommended.rules,
    },
    {
        files: ["src/**/*.{ts,tsx}"],
        languageOptions: { globals: globals.browser },
    },
    ...layerRules,
    {
        files: ["tests/**/*", "build/**/*", "*.config.{js,ts}"],
        languageOptions: { globals: { ...globals.node, ...globals.browser } },
    },
);
