import { describe, expect, it } from "vitest";
import { wrapLine } from "./wrap";

const rows = (text: string, cols: number) => {
  const starts = wrapLine(text, cols);
  return starts.map((start, i) => text.slice(start, starts[i + 1] ?? text.length));
};

describe("line wrapping", () => {
  it.each<[string, number, string[]]>([
    ["", 10, [""]],
    ["short", 10, ["short"]],
    ["exactly10!", 10, ["exactly10!"]],
    ["abcdefghijkl", 5, ["abcde", "fghij", "kl"]],
    ["the quick brown fox", 10, ["the quick ", "brown fox"]],
    ["a verylongwordhere", 8, ["a ", "verylong", "wordhere"]],
    ["one two three four", 9, ["one two ", "three ", "four"]],
    ["ab  cd", 3, ["ab ", " cd"]],
    ["😀😀😀", 2, ["😀😀", "😀"]],
    ["x", 0, ["x"]],
  ])("%j in %i columns", (text, cols, expected) => expect(rows(text, cols)).toEqual(expected));

  it("never gives a row wider than the view", () => {
    const text = "Voce ve uma espada longa aqui, brilhando sob a luz da lua cheia. ".repeat(20);
    for (const cols of [7, 13, 40, 80]) for (const row of rows(text, cols)) expect([...row].length).toBeLessThanOrEqual(cols);
    expect(rows(text, 40).join("")).toBe(text);
  });
});
