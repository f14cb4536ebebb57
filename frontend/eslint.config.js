// The front end's lint rules: the recommended JavaScript and type-checked
// TypeScript rules, and the rules of React hooks.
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
    },
    {
        files: ["tests/**/*", "build/**/*", "*.config.{js,ts}"],
        languageOptions: { globals: { ...globals.node, ...globals.browser } },
    },
);
