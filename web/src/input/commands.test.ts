import { describe, expect, it } from "vitest";
import { pastedLines, viewKeyFor, type KeyLike, type ViewKey } from "./commands";

describe("pasted lines", () => {
  it.each<[string, string[]]>([
    ["north\nsouth", ["north", "south"]],
    ["north\r\nsouth\r\n", ["north", "south"]],
    ["a\rb", ["a", "b"]],
    ["a\n\nb", ["a", "", "b"]],
    ["one", ["one"]],
    ["\n", [""]],
  ])("%j", (text, expected) => expect(pastedLines(text)).toEqual(expected));
});

describe("view keys from the input line", () => {
  const key = (name: string, mods: Partial<KeyLike> = {}): KeyLike => ({
    key: name,
    shiftKey: false,
    ctrlKey: false,
    altKey: false,
    metaKey: false,
    ...mods,
  });
  it.each<[string, KeyLike, boolean, ViewKey | null]>([
    ["PageUp", key("PageUp"), false, "pageUp"],
    ["PageDown", key("PageDown"), false, "pageDown"],
    ["Shift+PageUp", key("PageUp", { shiftKey: true }), false, "lineUp"],
    ["Shift+PageDown", key("PageDown", { shiftKey: true }), false, "lineDown"],
    ["Ctrl+PageUp is left alone", key("PageUp", { ctrlKey: true }), true, null],
    ["Home with an empty line", key("Home"), true, "top"],
    ["Home moves the cursor in a typed line", key("Home"), false, null],
    ["End with an empty line", key("End"), true, "bottom"],
    ["End moves the cursor in a typed line", key("End"), false, null],
    ["Ctrl+End always", key("End", { ctrlKey: true }), false, "bottom"],
    ["Ctrl+Home always", key("Home", { ctrlKey: true }), false, "top"],
    ["Shift+End selects", key("End", { shiftKey: true }), true, null],
    ["a letter", key("a"), true, null],
  ])("%s", (_name, event, empty, expected) => expect(viewKeyFor(event, empty)).toBe(expected));
});
