import { describe, expect, it } from "vitest";
import { mergeJson, sameJson } from "./merge";

const alias = (id: string, pattern = id) => ({ id, pattern });

describe("three-way merge of a stored document", () => {
  it.each([
    ["only this window changed", { a: 1, b: 1 }, { a: 2, b: 1 }, { a: 1, b: 1 }, { a: 2, b: 1 }],
    ["only the file changed", { a: 1, b: 1 }, { a: 1, b: 1 }, { a: 1, b: 3 }, { a: 1, b: 3 }],
    ["each changed another member", { a: 1, b: 1 }, { a: 2, b: 1 }, { a: 1, b: 3 }, { a: 2, b: 3 }],
    ["both changed one member: this window wins", { a: 1 }, { a: 2 }, { a: 3 }, { a: 2 }],
    ["a member added on each side", {}, { a: 1 }, { b: 2 }, { b: 2, a: 1 }],
    ["removed here, untouched there", { a: 1, b: 1 }, { b: 1 }, { a: 1, b: 1 }, { b: 1 }],
    ["removed here, changed there: kept", { a: 1, b: 1 }, { b: 1 }, { a: 5, b: 1 }, { a: 5, b: 1 }],
    ["nested objects", { v: { x: 1, y: 1 } }, { v: { x: 2, y: 1 } }, { v: { x: 1, y: 2 } }, { v: { x: 2, y: 2 } }],
    ["sets of plain values", { g: ["a", "b"] }, { g: ["a", "b", "c"] }, { g: ["b"] }, { g: ["b", "c"] }],
  ])("%s", (_name, base, mine, theirs, merged) => {
    expect(sameJson(mergeJson(base, mine, theirs), merged)).toBe(true);
  });

  it("keeps the aliases each window added and the edits of both", () => {
    const base = { aliases: [alias("a"), alias("b")] };
    const mine = { aliases: [alias("a", "edited here"), alias("b"), alias("jan1")] };
    const theirs = { aliases: [alias("a"), alias("jan2")] };
    expect(mergeJson(base, mine, theirs)).toEqual({ aliases: [alias("a", "edited here"), alias("jan1"), alias("jan2")] });
  });

  it("reads objects with their members in any order as the same", () => {
    expect(sameJson({ a: 1, b: [1, { c: 2, d: 3 }] }, { b: [1, { d: 3, c: 2 }], a: 1 })).toBe(true);
    expect(sameJson({ a: 1 }, { a: 1, b: 2 })).toBe(false);
    expect(sameJson([1, 2], [2, 1])).toBe(false);
  });
});
