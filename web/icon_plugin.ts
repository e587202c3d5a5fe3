// The spell and skill icons: SVG drawings in icons/, rendered to PNG when the page is built and
// emitted as assets/<name>-<hash>.png. The page imports "virtual:icons" for the name → URL table;
// while testing the table points at the SVG sources, which nothing loads.
import { readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";
import type { Plugin } from "vite";

const VIRTUAL = "virtual:icons";
const RESOLVED = "\0" + VIRTUAL;
// Drawn at twice the largest size shown, so that 24 and 48 px stay sharp on dense screens.
const PIXELS = 96;

export function iconPlugin(folder: string): Plugin {
  let building = false;
  let wasmReady: Promise<void> | null = null;
  const names = () =>
    readdirSync(folder)
      .filter((file) => file.endsWith(".svg"))
      .map((file) => file.slice(0, -4))
      .sort();

  return {
    name: "quorath-icons",
    configResolved(config) {
      building = config.command === "build";
    },
    resolveId(id) {
      return id === VIRTUAL ? RESOLVED : null;
    },
    async load(id) {
      if (id !== RESOLVED) return null;
      const entries: string[] = [];
      if (!building) {
        for (const name of names()) entries.push(`${JSON.stringify(name)}: ${JSON.stringify(`/icons/${name}.svg`)}`);
      } else {
        const resvg = await import("@resvg/resvg-wasm");
        const require = createRequire(import.meta.url);
        wasmReady ??= resvg.initWasm(readFileSync(require.resolve("@resvg/resvg-wasm/index_bg.wasm")));
        await wasmReady;
        for (const name of names()) {
          const file = resolve(folder, `${name}.svg`);
          this.addWatchFile(file);
          const png = new resvg.Resvg(readFileSync(file, "utf8"), { fitTo: { mode: "width", value: PIXELS } }).render().asPng();
          const ref = this.emitFile({ type: "asset", name: `${name}.png`, source: png });
          entries.push(`${JSON.stringify(name)}: import.meta.ROLLUP_FILE_URL_${ref}`);
        }
      }
      return `export const ICON_URLS = Object.freeze({\n${entries.join(",\n")}\n});\n`;
    },
  };
}
