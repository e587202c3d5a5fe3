import { describe, expect, it } from "vitest";
import { Scrollback } from "./scrollback";
import { countMatchingLines, findMatch, matchesIn, type Match } from "./search";

function ring(lines: string[], capacity = 100): Scrollback {
  const r = new Scrollback(capacity);
  for (const text of lines) r.push({ text, styles: 0 });
  return r;
}

const LINES = ["Um Orc chega.", "O orc ataca voce!", "Voce foge.", "Nada aqui.", "ORC ORC"];

describe("matches in a line", () => {
  it.each<[string, string, [number, number][]]>([
    [
      "orc orc",
      "orc",
      [
        [0, 3],
        [4, 7],
      ],
    ],
    ["Orc", "oRC", [[0, 3]]],
    [
      "aaaa",
      "aa",
      [
        [0, 2],
        [2, 4],
      ],
    ],
    ["abc", "", []],
    ["abc", "x", []],
  ])("%j for %j", (text, query, ranges) => {
    expect(matchesIn(text, query, 0).map((m) => [m.start, m.end])).toEqual(ranges);
  });
});

describe("stepping through the scrollback", () => {
  const lines = ring(LINES);
  const m = (line: number, start: number): Match => ({ line, start, end: start + 3 });
  it.each<{ name: string; from: Match | null; direction: "older" | "newer"; found: Match | null }>([
    { name: "the newest first", from: null, direction: "older", found: m(4, 4) },
    { name: "older within a line", from: m(4, 4), direction: "older", found: m(4, 0) },
    { name: "older to an earlier line", from: m(4, 0), direction: "older", found: m(1, 2) },
    { name: "older wraps to the newest", from: m(0, 3), direction: "older", found: m(4, 4) },
    { name: "newer from the top", from: null, direction: "newer", found: m(0, 3) },
    { name: "newer wraps to the oldest", from: m(4, 4), direction: "newer", found: m(0, 3) },
  ])("$name", ({ from, direction, found }) => {
    expect(findMatch(lines, "orc", from, direction)).toEqual(found);
  });

  it("finds a line long scrolled away, under its own number after old lines dropped", () => {
    const big = ring([], 1000);
    for (let i = 0; i < 5000; i++) big.push({ text: i === 4100 ? "the dragon sleeps" : `filler ${i}`, styles: 0 });
    expect(findMatch(big, "DRAGON", null, "older")).toEqual({ line: 4100, start: 4, end: 10 });
    expect(countMatchingLines(big, "dragon")).toBe(1);
  });

  it.each<[string, number]>([
    ["orc", 3],
    ["voce", 2],
    ["zzz", 0],
    ["", 0],
  ])("%j is in %i lines", (query, count) => {
    expect(countMatchingLines(lines, query)).toBe(count);
  });

  it("answers null when nothing matches, and the only match again when stepping", () => {
    expect(findMatch(lines, "dragao", null, "older")).toBeNull();
    const only = findMatch(lines, "foge", null, "older");
    expect(findMatch(lines, "foge", only, "older")).toEqual(only);
  });
});

describe("an exact search, when the player asks for one", () => {
  const lines = ring(["O número é 7.", "numero errado", "NÚMERO"]);
  it.each<{ query: string; exact: boolean; count: number }>([
    { query: "numero", exact: false, count: 3 },
    { query: "número", exact: false, count: 3 },
    { query: "número", exact: true, count: 1 },
    { query: "numero", exact: true, count: 1 },
    { query: "NÚMERO", exact: true, count: 1 },
  ])("$query, exact $exact: $count lines", ({ query, exact, count }) => {
    expect(countMatchingLines(lines, query, exact)).toBe(count);
  });

  it("steps only between exact matches", () => {
    expect(findMatch(lines, "número", null, "older", true)).toEqual({ line: 0, start: 2, end: 8 });
    expect(findMatch(lines, "Número", null, "older", true)).toBeNull();
    expect(matchesIn("número NÚMERO", "número", 0, true).map((m) => m.start)).toEqual([0]);
  });
});
