import { resolve } from "node:path";
import { defineConfig } from "vite";
import { bridgeScriptPlugin } from "./bridge_script_plugin";
import { iconPlugin } from "./icon_plugin";

// The game text's font: the TrueType font the program embeds. The native build names it in
// QUORATH_PAGE_FONT; a plain `npm run build` takes it from the shared folder beside the tree.
const pageFont = process.env.QUORATH_PAGE_FONT || resolve(import.meta.dirname, "../../shared/fonts/FSEX300.ttf");

type ModuleInfo = { isEntry: boolean; importers: readonly string[]; dynamicImporters: readonly string[] } | null;

// Whether the chat page reaches a module through its imports.
function usedByChatPage(id: string, getModuleInfo: (id: string) => ModuleInfo): boolean {
  const seen = new Set<string>();
  const stack = [id];
  while (stack.length > 0) {
    const at = stack.pop()!;
    if (seen.has(at)) continue;
    seen.add(at);
    if (at.endsWith("/chat.html")) return true;
    const info = getModuleInfo(at);
    if (info) stack.push(...info.importers, ...info.dynamicImporters);
  }
  return false;
}

// Two pages: the main window's and the chat window's. Their files end up under /assets/ with
// hashed names, but for the shell's bridge script, /assets/native_bridge.js. The native build packs
// the output folder into the program.
export default defineConfig({
  base: "/",
  plugins: [iconPlugin(resolve(import.meta.dirname, "icons")), bridgeScriptPlugin(resolve(import.meta.dirname, "src/native_bridge/script.ts"))],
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
      output: {
        // What the chat page shares with the main page (the chat dock, the bridge, Preact) is one
        // chunk, "chat-dock", so that the build gives a fixed set of files: each page's own
        // script and style sheet and the shared chunk's.
        manualChunks(id, { getModuleInfo }) {
          if (id.endsWith(".html") || id.endsWith("/src/chat.ts")) return undefined;
          return usedByChatPage(id, getModuleInfo) ? "chat-dock" : undefined;
        },
      },
    },
  },
});
