import { describe, expect, it } from "vitest";
import { LiteralFinder } from "./literals";

describe("LiteralFinder", () => {
  // Each literal's position must be what indexOf gives, however the literals share buckets.
  const literals = ["orc", "orcs", "or", "o", "", "tesouro1", "tesouro11", "cão", "😀x", "a b", "aaa", "zzz"];
  const finder = new LiteralFinder(literals);

  it.each([
    ["none of them", "Voce ve uma espada."],
    ["a prefix before the longer literal", "orc, orcs"],
    ["the first of repeated matches", "aaaaaa orc orc"],
    ["only the longer of two sharing a start", "tesouro11 here"],
    ["at the very end", "... tesouro1"],
    ["the whole text", "orc"],
    ["accents and surrogate pairs", "um cão 😀x"],
    ["a space inside", "a b a b"],
    ["shorter than three characters", "or"],
    ["empty", ""],
  ])("%s", (_name, text) => {
    const found = [...finder.scan(text)];
    expect(found).toEqual(literals.map((literal) => (literal === "" ? -1 : text.indexOf(literal))));
    const hits = [...finder.hits.subarray(0, finder.hitCount)];
    expect(hits.sort((a, b) => a - b)).toEqual(found.flatMap((at, i) => (at >= 0 ? [i] : [])));
  });

  it("forgets the previous line", () => {
    const own = new LiteralFinder(["orc", "elfo"]);
    expect([...own.scan("an orc")]).toEqual([3, -1]);
    expect([...own.scan("an elfo")]).toEqual([-1, 3]);
  });
});
