// The shell's page bridge (src/native_bridge/script.ts) is no page module: the shell injects it as
// a user script at document start. It is bundled on its own, as one classic script, and emitted
// under a fixed name that the shell looks up among the embedded files.
import { build, type Plugin } from "vite";

export const BRIDGE_SCRIPT_FILE = "assets/native_bridge.js";

export function bridgeScriptPlugin(entry: string): Plugin {
  return {
    name: "quorath-bridge-script",
    apply: "build",
    async generateBundle() {
      const output = await build({
        configFile: false,
        logLevel: "warn",
        build: {
          write: false,
          minify: false,
          target: "es2022",
          lib: { entry, formats: ["iife"], name: "quorathBridge", fileName: () => BRIDGE_SCRIPT_FILE },
        },
      });
      const outputs = Array.isArray(output) ? output : [output];
      const chunks = outputs.flatMap((result) => ("output" in result ? result.output : []));
      const chunk = chunks.find((item) => item.type === "chunk");
      if (!chunk || chunk.type !== "chunk" || chunks.length !== 1) this.error("the bridge script must build into exactly one script");
      this.emitFile({ type: "asset", fileName: BRIDGE_SCRIPT_FILE, source: chunk.code });
    },
  };
}
