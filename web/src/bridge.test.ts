import { describe, expect, it } from "vitest";
import type { QuorathBridge } from "./bridge";
import { COMMANDS } from "./page_commands";

/**
 * Never run: the page's build (tsc) fails when a call marked as an error here type-checks, so a
 * bridge that took any name or argument shape again would not build.
 */
export function callsTheTypesRefuse(bridge: QuorathBridge): void {
  // @ts-expect-error a name that is no command
  void bridge.invoke("conect", {});
  // @ts-expect-error a command's required argument left out
  void bridge.invoke("new_window");
  // @ts-expect-error an argument of another type
  void bridge.invoke("new_window", { width: "640" });
  // @ts-expect-error a key spelt otherwise than the table has it
  void bridge.invoke("has_world_password", { worldID: "w" });
  // @ts-expect-error a key the command does not read
  void bridge.invoke("disconnect", { id: 1, force: true });
  // @ts-expect-error raw bytes come through invokeBytes only
  void bridge.invoke("read_sound", { path: "a.wav" });
  // @ts-expect-error a JSON command through invokeBytes
  void bridge.invokeBytes("load_settings");
  // What the table allows: no arguments, an optional text as null or left out, bytes by invokeBytes.
  void bridge.invoke("platform");
  void bridge.invoke("set_world_password", { worldId: "w", password: null });
  void bridge.invoke("reconfigure", { id: 1, config: {}, worldId: "w" });
  void bridge.invokeBytes("read_sound", { path: "a.wav" });
}

describe("the page's command list", () => {
  it("tells each command's run mode, what it reaches and what it does", () => {
    expect(COMMANDS.connect).toEqual(expect.objectContaining({ runs: "at once", touches: ["keychain", "network"] }));
    expect(COMMANDS.font_families.runs).toBe("task");
    for (const [name, info] of Object.entries(COMMANDS)) expect(info.doc, name).not.toBe("");
  });
});
