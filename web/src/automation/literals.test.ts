import { describe, expect, it } from "vitest";
import { CasedScan, LiteralFinder } from "./literals";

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

  describe("CasedScan", () => {
    // One pass must find what three scans find in the line as it is, lower-cased and upper-cased.
    const plainLiterals = ["orc", "Cão", "ão", "a", "😀x", "a\0b"];
    const lowerLiterals = ["cão", "ação", "ãç", "é", "élfo", "straße", "×2", "ÿes"];
    const upperLiterals = ["CÃO", "AÇÃO", "ÉLFO", "SS", "Ÿ", "Μ", "÷ 2", "É"];
    const expectSameAsThreeScans = (text: string, expectCased: boolean) => {
      const lists = [plainLiterals, lowerLiterals, upperLiterals];
      const finders = lists.map((literals) => new LiteralFinder(literals));
      const cased = new CasedScan(finders[0], finders[1], finders[2]).scan(text);
      expect(cased).toBe(expectCased);
      if (!cased) return;
      [text, text.toLowerCase(), text.toUpperCase()].forEach((seen, k) => {
        const reference = new LiteralFinder(lists[k]);
        expect([...finders[k].found]).toEqual([...reference.scan(seen)]);
        const hits = (f: LiteralFinder) => [...f.hits.subarray(0, f.hitCount)];
        expect(hits(finders[k])).toEqual(hits(reference));
      });
    };

    it.each([
      ["accented Portuguese", "A AÇÃO do cão É élfica, Ação!", true],
      ["mixed case", "CãO, cÃo e Cão ÉlFo", true],
      ["characters with no case", "× 2 ÷ 2 ×2", true],
      ["a NUL character", "a\0b orc", true],
      ["shorter than three characters", "Ão", true],
      ["two-character literals at both ends", "ão e Ação ×2", true],
      ["empty", "", true],
      ["µ, whose upper case leaves Latin-1", "5 µs cão", false],
      ["ß, whose upper case is two letters", "Straße do cão", false],
      ["ÿ, whose upper case leaves Latin-1", "ÿes CÃO", false],
      ["µ alone", "µ", false],
      ["a character beyond Latin-1 at the end", "o cão €", false],
      ["a lower case that changes the length", "İ orc", false],
      ["a surrogate pair", "um cão 😀x", false],
      ["a lone surrogate", "cão \ud83d", false],
    ])("%s", (_name, text, cased) => expectSameAsThreeScans(text, cased));

    it("folds every Latin-1 character as the engine does, or leaves the line to it", () => {
      for (let c = 0; c < 256; c++) {
        const ch = String.fromCharCode(c);
        const text = `a${ch}B${ch}${ch}c`;
        const finders = [text, text.toLowerCase(), text.toUpperCase()].map((seen) => new LiteralFinder([seen.slice(1, 4), seen.slice(3)]));
        const cased = new CasedScan(finders[0], finders[1], finders[2]).scan(text);
        expect(cased, `U+${c.toString(16)}`).toBe(![0xb5, 0xdf, 0xff].includes(c));
        if (cased) for (const finder of finders) expect([...finder.found], `U+${c.toString(16)}`).toEqual([1, 3]);
      }
    });

    it("forgets the lines before, also those it left to the engine halfway", () => {
      const lists = [
        ["orc", "a"],
        ["cão", "é"],
        ["ÉLFO", "É"],
      ];
      const finders = lists.map((literals) => new LiteralFinder(literals));
      const scan = new CasedScan(finders[0], finders[1], finders[2]);
      for (const [text, cased] of [
        ["a orc, o cão élfo", true],
        ["xyz", true],
        ["orc CÃO ÉLFO µ", false],
        ["xyz", true],
        ["o élfo € orc", false],
        ["um orc", true],
      ] as const) {
        expect(scan.scan(text), text).toBe(cased);
        if (!cased) continue;
        [text, text.toLowerCase(), text.toUpperCase()].forEach((seen, k) => {
          expect([...finders[k].found], text).toEqual(lists[k].map((literal) => seen.indexOf(literal)));
          expect(finders[k].hitCount, text).toBe(lists[k].filter((literal) => seen.includes(literal)).length);
        });
      }
    });

    it("takes absent finders", () => {
      const lower = new LiteralFinder(["cão"]);
      expect(new CasedScan(null, lower, null).scan("O CÃO")).toBe(true);
      expect([...lower.found]).toEqual([2]);
    });
  });
});
