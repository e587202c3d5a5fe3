import { describe, expect, it } from "vitest";
import { emptyAutomation } from "../automation/document";
import { noActions } from "../automation/triggers";
import { defaultSettings } from "../settings/defaults";
import { buildExport, importedAutomation, importedSettings, readExport } from "./export";
import type { KeptDocument } from "../settings/migrate";

const trigger = { id: "t", name: "", pattern: "orc", regex: false, ignoreCase: false, enabled: true, group: "", world: null, actions: noActions() };

describe("settings export", () => {
  it("reads back what it writes, with the maps the native side added", () => {
    const settings = { ...defaultSettings(), keptAside: [{ reason: "x", at: "", document: 1 }] };
    settings.view.fontSize = 22;
    const automation = { ...emptyAutomation(), triggers: [trigger] };
    const written = buildExport(settings, automation);
    expect(written.sections.settings).not.toHaveProperty("keptAside");
    const file: unknown = JSON.parse(JSON.stringify({ ...written, sections: { ...written.sections, maps: { "arena/Hero": { rooms: 1 }, bad: 2 } } }));
    const read = readExport(file);
    expect("error" in read).toBe(false);
    if ("error" in read) return;
    expect(read.settings?.view.fontSize).toBe(22);
    expect(read.automation?.triggers).toEqual([trigger]);
    expect([...read.maps.values()]).toEqual([{ world: "arena", character: "Hero", map: { rooms: 1 } }]);
  });

  it.each([
    [42, "the file is not a Quorath Client settings export"],
    [{ sections: [] }, "the file is not a Quorath Client settings export"],
    [{ version: 7, sections: {} }, "the export was written by a newer version of the client (export version 7)"],
  ])("refuses %o", (value, error) => {
    expect(readExport(value)).toEqual({ error });
  });

  it("keeps the settings an import replaces", () => {
    const current = defaultSettings();
    current.input.separator = "|";
    const imported = defaultSettings();
    const after = importedSettings(current, imported);
    expect(after.input.separator).toBe(";");
    expect(((after.keptAside as KeptDocument[])[0].document as { input: { separator: string } }).input.separator).toBe("|");
  });

  it("adds imported triggers to the ones there", () => {
    const current = { ...emptyAutomation(), triggers: [trigger], disabledGroups: ["a"] };
    const imported = { ...emptyAutomation(), triggers: [{ ...trigger, id: "u" }], disabledGroups: ["b"] };
    const after = importedAutomation(current, imported);
    expect(after.triggers.map((t) => t.id)).toEqual(["t", "u"]);
    expect(after.disabledGroups).toEqual(["a", "b"]);
  });
});
