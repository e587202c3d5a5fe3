import { describe, expect, it } from "vitest";
import { runs } from "./document";

describe("what the lists show as on", () => {
  it.each([
    [{ enabled: true, group: "combate" }, [], true],
    [{ enabled: true, group: "combate" }, ["combate"], false],
    [{ enabled: false, group: "combate" }, [], false],
    [{ enabled: true, group: "" }, ["combate"], true],
  ])("%j with %j switched off runs: %s", (item, off, on) => {
    expect(runs(item, off)).toBe(on);
  });
});
