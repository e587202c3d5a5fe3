import { describe, expect, it } from "vitest";
import { matchesIn } from "../view/search";
import { foldText } from "./text_fold";

describe("search folding", () => {
  it.each([
    ["Número", "numero"],
    ["AÇÃO é Ótima", "acao e otima"],
    ["plain ASCII", "plain ascii"],
    ["İstanbul", "istanbul"],
    ["Straße", "straße"],
    ["emoji 😀 ü", "emoji 😀 u"],
  ])("%j folds to %j, unit for unit", (text, fold) => {
    expect(foldText(text)).toBe(fold);
    expect(foldText(text).length).toBe(text.length);
  });
});

describe("searching the scrollback", () => {
  it("finds número for numero, at its place in the line", () => {
    expect(matchesIn("Seu Número é 7; NUMERO 8", "numero", 3)).toEqual([
      { line: 3, start: 4, end: 10 },
      { line: 3, start: 16, end: 22 },
    ]);
  });
});
