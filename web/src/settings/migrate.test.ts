import { describe, expect, it } from "vitest";
import { SETTINGS_VERSION, defaultSettings } from "./defaults";
import { readSettings, type KeptDocument } from "./migrate";

const now = new Date("2026-12-15T20:00:00Z");

describe("readSettings", () => {
  it.each([
    ["nothing stored", null],
    ["an empty current document", { version: SETTINGS_VERSION }],
  ])("gives the defaults for %s", (_name, stored) => {
    const loaded = readSettings(stored, now);
    expect(loaded.settings).toEqual(defaultSettings());
    expect(loaded.problem).toBeNull();
  });

  it("keeps the values of a current document, and members it does not know", () => {
    const stored = {
      version: 1,
      view: { fontFamily: "Fixedsys", fontSize: 20, zoom: 1.5, scrollbackLines: 5000, palette: "readable-blue", later: 1 },
      input: { separator: "|", localEcho: false, history: ["look", "north"] },
      alerts: { beep: false },
      layout: { chat: { dock: "right" } },
      worlds: { list: [{ name: "Quorath" }] },
    };
    const loaded = readSettings(stored, now);
    expect(loaded.settings).toEqual({ ...stored, worlds: defaultSettings().worlds });
    expect(loaded.problem).toBeNull();
  });

  it("moves an unversioned flat document into the sections", () => {
    const loaded = readSettings({ fontSize: 18, scrollback: 20000, separator: "|", beep: false, extra: "x" }, now);
    expect(loaded.settings.view.fontSize).toBe(18);
    expect(loaded.settings.view.scrollbackLines).toBe(20000);
    expect(loaded.settings.input.separator).toBe("|");
    expect(loaded.settings.alerts.beep).toBe(false);
    expect(loaded.settings.extra).toBe("x");
    expect(loaded.settings.version).toBe(SETTINGS_VERSION);
    expect(loaded.problem).toBeNull();
  });

  it.each([
    ["a number", 5, []],
    ["an array", [1, 2], []],
    ["a text", "hello", []],
    ["a wrong kind", { version: 1, view: { fontSize: "big" } }, ["view.fontSize"]],
    ["a section of the wrong kind", { version: 1, input: [] }, ["input"]],
    ["a number out of range", { version: 1, view: { scrollbackLines: 10 } }, ["view.scrollbackLines"]],
    ["a bad history entry", { version: 1, input: { history: ["a", 3, "b"] } }, ["input.history"]],
  ])("keeps %s aside and tells why", (_name, stored, repaired) => {
    const loaded = readSettings(stored, now);
    expect(loaded.problem).not.toBeNull();
    expect(loaded.repaired).toEqual(repaired);
    const kept = loaded.settings.keptAside as KeptDocument[];
    expect(kept).toHaveLength(1);
    expect(kept[0].document).toEqual(stored);
    expect(kept[0].at).toBe(now.toISOString());
  });

  it("keeps a document of a newer version aside but reads what it can", () => {
    const stored = { version: SETTINGS_VERSION + 1, view: { fontSize: 22 }, future: true };
    const loaded = readSettings(stored, now);
    expect(loaded.problem).toMatch(/newer version/);
    expect(loaded.settings.view.fontSize).toBe(22);
    expect(loaded.settings.future).toBe(true);
    expect((loaded.settings.keptAside as KeptDocument[])[0].document).toEqual(stored);
  });

  it("does not nest earlier kept copies, and keeps at most five", () => {
    let stored: unknown = { version: 1, view: { zoom: "x" } };
    for (let round = 0; round < 7; round += 1) {
      const settings = readSettings(stored, now).settings;
      stored = { ...settings, view: { ...settings.view, zoom: "x" } };
    }
    const kept = (stored as { keptAside: KeptDocument[] }).keptAside;
    expect(kept).toHaveLength(5);
    for (const entry of kept) expect((entry.document as Record<string, unknown>).keptAside).toBeUndefined();
  });

  it("bounds the history to its newest entries", () => {
    const history = Array.from({ length: 600 }, (_, i) => `line ${i}`);
    const loaded = readSettings({ version: 1, input: { history } }, now);
    expect(loaded.settings.input.history).toHaveLength(500);
    expect(loaded.settings.input.history[499]).toBe("line 599");
  });
});

describe("readSettings of worlds", () => {
  const world = {
    id: "arena",
    name: "Arena",
    host: "127.0.0.1",
    port: 4000,
    charset: "utf8",
    character: "Hero",
    session: { allowMccp: true, allowGmcp: false, passwordPrompt: null, commInMain: true },
  };
  it("keeps saved worlds as they are, a null password prompt included", () => {
    const loaded = readSettings({ version: 1, worlds: { list: [world], selected: "arena" } }, now);
    expect(loaded.settings.worlds).toEqual({ list: [world], selected: "arena" });
    expect(loaded.problem).toBeNull();
  });
  it.each([
    ["an unknown character set", { charset: "latin9" }, "worlds.list.0.charset"],
    ["a port that is text", { port: "4000" }, "worlds.list.0.port"],
    ["session settings of the wrong kind", { session: { allowGmcp: "no" } }, "worlds.list.0.session.allowGmcp"],
  ])("resets %s and keeps the original aside", (_name, change, path) => {
    const loaded = readSettings({ version: 1, worlds: { list: [{ ...world, ...change }], selected: null } }, now);
    expect(loaded.repaired).toEqual([path]);
    expect(loaded.settings.keptAside as KeptDocument[]).toHaveLength(1);
    expect(loaded.settings.worlds.list[0].name).toBe("Arena");
  });
});
