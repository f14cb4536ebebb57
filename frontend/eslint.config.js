// The front end's lint rules: the recommended JavaScript and type-checked
// TypeScript rules, the rules of React hooks, and no native tooltips.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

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
        rules: {
            // The window's engine keeps a native tooltip up over a dialog that a click opened: hints go through the page's own layer.
            "no-restricted-syntax": [
                "error",
                {
                    selector: "JSXOpeningElement[name.name=/^[a-z]/] > JSXAttribute[name.name='title']",
                    message: "Give a hint with data-hint (ui/hint-layer), not a native title.",
                },
            ],
        },
    },
    {
        files: ["tests/**/*", "build/**/*", "*.config.{js,ts}"],
        languageOptions: { globals: { ...globals.node, ...globals.browser } },
    },
);
