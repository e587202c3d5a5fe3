import { describe, expect, it } from "vitest";
import { SHORTCUTS, shortcutFor, withShortcut } from "./shortcuts";

const press = (key: string, mods: Partial<Record<"ctrlKey" | "shiftKey" | "altKey" | "metaKey", boolean>> = {}) => ({
  key,
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  metaKey: false,
  ...mods,
});

describe("keyboard shortcuts", () => {
  it.each([
    [press(",", { ctrlKey: true }), "settings"],
    [press("T", { ctrlKey: true, shiftKey: true }), "triggers"],
    [press("a", { ctrlKey: true, shiftKey: true }), "aliases"],
    [press("F10"), "menu"],
    [press("F6"), "panels"],
    [press("M", { ctrlKey: true, shiftKey: true }), "map"],
    [press("H", { ctrlKey: true, shiftKey: true }), "chat"],
    [press("N", { ctrlKey: true, shiftKey: true }), "newWindow"],
    [press("a", { ctrlKey: true }), null],
    [press("t"), null],
    [press("F10", { shiftKey: true }), null],
  ] as const)("%j is %s", (event, action) => {
    expect(shortcutFor(event)).toBe(action);
  });

  it("every screen has its own keys, and the tooltip names them", () => {
    expect(new Set(Object.values(SHORTCUTS)).size).toBe(Object.keys(SHORTCUTS).length);
    expect(withShortcut("Settings", "settings")).toBe("Settings (Ctrl+,)");
  });
});
