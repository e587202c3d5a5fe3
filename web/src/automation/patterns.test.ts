import { describe, expect, it } from "vitest";
import { literalShape, requiredLiteral, requiredLiterals } from "./patterns";

describe("requiredLiteral", () => {
  it.each([
    ["orc", "orc"],
    ["^(\\w+) chega\\.$", " chega."],
    ["^\\[\\d+hp\\] .*\\borc0 (\\w+)", "orc0 "],
    ["colou?r", "colo"],
    ["ab*c", "a"],
    ["x+yz", "yz"],
    ["a{2}bc", "bc"],
    ["xa{22}", "x"],
    ["a{2,5}", null],
    ["(optional)? word", " word"],
    ["[abc]def", "def"],
    ["[]x]yy", "yy"],
    ["a|b", null],
    ["\\d+", null],
    ["(?<who>\\w+) ajuda", " ajuda"],
    ["\\\\path", "\\path"],
    ["", null],
  ])("%s", (source, expected) => {
    expect(requiredLiteral(source)).toBe(expected);
  });

  it("never rules out a line that the pattern matches", () => {
    const cases: [string, string][] = [
      ["colou?r", "color"],
      ["ab*c", "ac"],
      ["x+yz", "xxxyz"],
      ["(optional)? word", " word"],
      ["^(\\w+) chega\\.$", "Ana chega."],
      ["a{0}bc", "bc"],
      ["STRASSE", "straße"],
      ["^\\[\\d+hp\\] .*\\bo42 (\\w+)", "[35hp] o o42 foge"],
      ["foo\\d+bar?", "foo12ba"],
      ["abc(de)?fgh", "abcfgh"],
    ];
    for (const [source, line] of cases) {
      const regex = new RegExp(source, "i");
      const literal = requiredLiteral(source);
      if (regex.test(line) && literal !== null) expect(line.toUpperCase()).toContain(literal.toUpperCase());
      if (regex.test(line)) for (const each of requiredLiterals(source)) expect(line.toUpperCase(), source).toContain(each.toUpperCase());
    }
  });
});

describe("requiredLiterals", () => {
  it.each<[string, string[]]>([
    ["orc", ["orc"]],
    // The prompt that starts every line is looked for beside the rarer word.
    ["^\\[\\d+hp\\] .*\\bo42 (\\w+)", ["hp] ", "o42 "]],
    ["foo\\d+bar", ["foo", "bar"]],
    ["fo\\d+bar", ["bar"]],
    ["ab*c", ["a"]],
    ["x+yz", ["yz"]],
    ["abc.*abc", ["abc"]],
    ["abc(de)?fgh", ["abc", "fgh"]],
    ["a|b", []],
    ["\\d+", []],
    ["", []],
  ])("%s", (source, expected) => {
    expect(requiredLiterals(source)).toEqual(expected);
  });
});

describe("literalShape", () => {
  const shape = (literal: string, atStart = false, atEnd = false, boundaryBefore = false, boundaryAfter = false) => ({
    literal,
    atStart,
    atEnd,
    boundaryBefore,
    boundaryAfter,
  });
  it.each([
    ["voce", shape("voce")],
    ["\\bvoce\\b", shape("voce", false, false, true, true)],
    ["^voce", shape("voce", true)],
    ["voce$", shape("voce", false, true)],
    ["^\\bvoce diz\\b$", shape("voce diz", true, true, true, true)],
    ["\\[Lutando\\]", shape("[Lutando]")],
    ["custa \\$5\\.", shape("custa $5.")],
    ["olá, ação", shape("olá, ação")],
    ["voce\\b!", null],
    ["vo\\bce", null],
    ["voce\\B", null],
    ["\\d+hp", null],
    ["voces?", null],
    ["a.c", null],
    ["(voce)", null],
    ["a|b", null],
    ["a{2}", null],
    ["\\x41", null],
    ["^", null],
    ["$", null],
    ["\\b", null],
    ["", null],
    ["trailing\\", null],
  ])("%s", (source, expected) => {
    expect(literalShape(source)).toEqual(expected);
  });
});
