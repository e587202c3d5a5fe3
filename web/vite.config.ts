import { resolve } from "node:path";
import { defineConfig } from "vite";

// The game text's font: the TrueType font the program embeds. The native build names it in
// QUORATH_PAGE_FONT; a plain `npm run build` takes it from the shared folder beside the tree.
const pageFont = process.env.QUORATH_PAGE_FONT || resolve(import.meta.dirname, "../../shared/fonts/FSEX300.ttf");

// Two pages: the main window's and the chat window's. Their files end up under /assets/ with
// hashed names; the native build packs the output folder into the program.
export default defineConfig({
  base: "/",
  resolve: { alias: { "@page-font": pageFont } },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // Everything is served from memory; a separate file per asset keeps the policy simple
    // (no data: scripts or fonts).
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: {
        main: resolve(import.meta.dirname, "index.html"),
        chat: resolve(import.meta.dirname, "chat.html"),
      },
    },
  },
});
