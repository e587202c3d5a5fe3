import { describe, expect, it } from "vitest";
import { orderPoints, selectedSpan, selectionText, wordAt } from "./selection";

const lines: Record<number, string> = { 10: "Voce esta na praca.", 11: "Saidas: norte, sul.", 12: "", 13: "Um guarda vigia." };
const text = (line: number) => lines[line];

describe("selection to text", () => {
  it.each<{ name: string; a: [number, number]; b: [number, number]; expected: string }>([
    { name: "within one line", a: [10, 5], b: [10, 9], expected: "esta" },
    { name: "backwards within one line", a: [10, 9], b: [10, 5], expected: "esta" },
    { name: "across lines", a: [10, 13], b: [11, 6], expected: "praca.\nSaidas" },
    { name: "backwards across lines", a: [11, 6], b: [10, 13], expected: "praca.\nSaidas" },
    { name: "with an empty line", a: [11, 15], b: [13, 2], expected: "sul.\n\nUm" },
    { name: "lines no longer kept are left out", a: [8, 0], b: [10, 4], expected: "Voce" },
    { name: "nothing", a: [11, 3], b: [11, 3], expected: "" },
  ])("$name", ({ a, b, expected }) => {
    const range = orderPoints({ line: a[0], offset: a[1] }, { line: b[0], offset: b[1] });
    expect(selectionText(range, text)).toBe(expected);
  });

  it.each<[number, { start: number; end: number } | null]>([
    [9, null],
    [10, { start: 13, end: 19 }],
    [11, { start: 0, end: 19 }],
    [12, { start: 0, end: 4 }],
    [13, null],
  ])("line %i shows the part selected", (line, span) => {
    const range = orderPoints({ line: 10, offset: 13 }, { line: 12, offset: 4 });
    expect(selectedSpan(range, line, line === 12 ? 10 : 19)).toEqual(span);
  });

  it.each<[string, number, string]>([
    ["Saidas: norte, sul.", 9, "norte"],
    ["see https://quorath.example/wiki now", 10, "https://quorath.example/wiki"],
    ["a  b", 2, ""],
  ])("the word of %j at %i", (line, offset, word) => {
    const { start, end } = wordAt(line, offset);
    expect(line.slice(start, end)).toBe(word);
  });
});
