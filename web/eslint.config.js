// The page's lint: ESLint's recommended rules and typescript-eslint's strict, type-checked ones.
import js from "@eslint/js";
import tseslint from "typescript-eslint";

export default tseslint.config(
  // The command list is written from the native command table (it says so at its top).
  { ignores: ["dist/", "node_modules/", "src/page_commands.ts"] },
  js.configs.recommended,
  tseslint.configs.strictTypeChecked,
  {
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
    rules: {
      // `() => store.flush()` hands a void call on; the house style writes hooks so.
      "@typescript-eslint/no-confusing-void-expression": ["error", { ignoreArrowShorthand: true }],
      // Counts and sizes go into messages as they are.
      "@typescript-eslint/restrict-template-expressions": ["error", { allowNumber: true }],
      // A member taken out of an object by a rest pattern is one left out on purpose.
      "@typescript-eslint/no-unused-vars": ["error", { ignoreRestSiblings: true }],
      // Off: without noUncheckedIndexedAccess an index reads as always there, so the checks for an index past the end look needless to it.
      "@typescript-eslint/no-unnecessary-condition": "off",
      // Off: `!` marks a ring slot or map entry the code has just counted or set; a check there would sit in the flood's paths.
      "@typescript-eslint/no-non-null-assertion": "off",
      // Off: the bridge's calls reject with the native side's error texts, and the page's own rejections are texts of the same kind.
      "@typescript-eslint/only-throw-error": "off",
      "@typescript-eslint/prefer-promise-reject-errors": "off",
    },
  },
  {
    files: ["**/*.test.ts", "**/*.test.tsx"],
    rules: {
      // Off in tests: fakes of the bridge are async functions, as the bridge's calls are.
      "@typescript-eslint/require-await": "off",
      // Off in tests: spreading a text walks its code points, which is what the tests count.
      "@typescript-eslint/no-misused-spread": "off",
    },
  },
);
