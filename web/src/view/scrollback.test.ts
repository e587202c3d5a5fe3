import { describe, expect, it } from "vitest";
import { Scrollback, recordBytes, styleIdAt, toRecord, type LineRecord } from "./scrollback";
import { StyleTable } from "./styles";
import { recolour, type Recolour, type StyledLine } from "./styled_line";

const record = (text: string) => ({ text, styles: 0 });

function filled(capacity: number, count: number): Scrollback {
  const ring = new Scrollback(capacity);
  for (let i = 0; i < count; i++) ring.push(record(`line ${i}`));
  return ring;
}

describe("scrollback ring", () => {
  it.each<{ name: string; capacity: number; count: number; first: number; end: number; oldest: string; newest: string }>([
    { name: "below capacity", capacity: 5, count: 3, first: 0, end: 3, oldest: "line 0", newest: "line 2" },
    { name: "exactly full", capacity: 5, count: 5, first: 0, end: 5, oldest: "line 0", newest: "line 4" },
    { name: "old lines drop, numbers stay", capacity: 5, count: 12, first: 7, end: 12, oldest: "line 7", newest: "line 11" },
    { name: "past its first growth", capacity: 3000, count: 2500, first: 0, end: 2500, oldest: "line 0", newest: "line 2499" },
    { name: "wrapped many times", capacity: 1500, count: 10_000, first: 8500, end: 10_000, oldest: "line 8500", newest: "line 9999" },
  ])("$name", ({ capacity, count, first, end, oldest, newest }) => {
    const ring = filled(capacity, count);
    expect([ring.first, ring.end, ring.size]).toEqual([first, end, end - first]);
    expect(ring.get(first)?.text).toBe(oldest);
    expect(ring.get(end - 1)?.text).toBe(newest);
    expect(ring.get(first - 1)).toBeUndefined();
    expect(ring.get(end)).toBeUndefined();
  });

  it("keeps every line under its own number while it wraps", () => {
    const ring = filled(7, 30);
    for (let n = ring.first; n < ring.end; n++) expect(ring.get(n)?.text).toBe(`line ${n}`);
  });

  it.each<[number, number, number, string]>([
    [10, 4, 6, "line 6"],
    [10, 20, 0, "line 0"],
  ])("a capacity of %i set to %i keeps the newest lines under the same numbers", (count, capacity, first, oldest) => {
    const ring = filled(100, count);
    ring.setCapacity(capacity);
    expect([ring.first, ring.end]).toEqual([first, count]);
    expect(ring.get(first)?.text).toBe(oldest);
    ring.push(record("next"));
    expect(ring.get(count)?.text).toBe("next");
  });
});

describe("line records", () => {
  const table = new StyleTable();
  const red = { fg: 0xff0000 };
  it.each<{ name: string; line: StyledLine; single: boolean; at: [number, object][] }>([
    {
      name: "unstyled",
      line: { text: "abc", runs: [], source: "game" },
      single: true,
      at: [
        [0, {}],
        [2, {}],
      ],
    },
    { name: "one style", line: { text: "abc", runs: [{ start: 0, style: red }], source: "game" }, single: true, at: [[1, red]] },
    {
      name: "two runs",
      line: {
        text: "abcd",
        runs: [
          { start: 0, style: {} },
          { start: 2, style: red },
        ],
        source: "game",
      },
      single: false,
      at: [
        [1, {}],
        [2, red],
        [3, red],
      ],
    },
    {
      name: "a run that does not start at 0",
      line: { text: "abcd", runs: [{ start: 3, style: red }], source: "game" },
      single: false,
      at: [
        [0, {}],
        [3, red],
      ],
    },
  ])("$name", ({ line, single, at }) => {
    const rec = toRecord(line, table);
    expect(typeof rec.styles === "number").toBe(single);
    for (const [offset, style] of at) expect(table.get(styleIdAt(rec, offset))).toEqual(style);
  });

  describe("with recolourings taken in", () => {
    const bold = Object.freeze({ bold: true });
    const green = Object.freeze({ fg: 0x00ff00 });
    const plain = Object.freeze({});
    const lines: [string, () => StyledLine][] = [
      [
        "three runs",
        () => ({
          text: "abcdefgh",
          runs: [
            { start: 0, style: bold },
            { start: 3, style: plain },
            { start: 6, style: green },
          ],
          source: "game",
        }),
      ],
      [
        "runs from past the start, one past the end",
        () => ({
          text: "abcdefgh",
          runs: [
            { start: 2, style: green },
            { start: 5, style: bold },
            { start: 9, style: green },
          ],
          source: "game",
        }),
      ],
      ["no runs", () => ({ text: "abcdefgh", runs: [], source: "game" })],
      [
        "two runs at one place",
        () => ({
          text: "abcdefgh",
          runs: [
            { start: 0, style: bold },
            { start: 0, style: green },
          ],
          source: "game",
        }),
      ],
    ];
    const paint = (start: number, end: number, fg: number | null, bg: number | null = null): Recolour => ({ start, end, fg, bg });
    const paintings: [string, Recolour[]][] = [
      ["inside one run", [paint(1, 2, 1)]],
      ["across every run", [paint(0, 8, 1)]],
      ["past the end", [paint(5, 99, 1, 2)]],
      ["overlapping, the later over the earlier", [paint(0, 8, 1), paint(2, 7, 2), paint(4, 5, null, 3)]],
      ["the run's own colour", [paint(2, 4, 0x00ff00), paint(4, 6, 0x00ff00)]],
      ["ranges sharing an edge", [paint(0, 3, 1), paint(3, 6, 1)]],
      ["empty and reversed ranges", [paint(4, 4, 1), paint(6, 2, 1), paint(-3, 0, 1)]],
      ["no colour", [paint(1, 5, null, null)]],
      ["a background", [paint(0, 8, null, 5)]],
    ];
    it.each(lines.flatMap(([lineName, line]) => paintings.map(([name, paints]) => [`${lineName}, ${name}`, line, paints] as const)))(
      "%s: the styles of the recoloured runs",
      (_name, lineOf, paints) => {
        const styles = new StyleTable();
        const recoloured = lineOf();
        recolour(recoloured, paints);
        const [painted, reference] = [toRecord({ ...lineOf(), paints }, styles), toRecord(recoloured, styles)];
        const idsOf = (rec: LineRecord) => [...rec.text].map((_, at) => styleIdAt(rec, at));
        expect(idsOf(painted)).toEqual(idsOf(reference));
        // No two pieces in a row of the same style.
        const ids = typeof painted.styles === "number" ? [] : [...painted.styles].filter((_, k) => k % 2 === 1);
        ids.forEach((id, k) => expect(id).not.toBe(ids[k - 1]));
      },
    );
  });

  it("interns equal styles once", () => {
    const styles = new StyleTable();
    expect(styles.intern({ fg: 1, bold: true })).toBe(styles.intern({ bold: true, fg: 1 }));
    expect(styles.intern({ fg: 1 })).not.toBe(styles.intern({ fg: 2 }));
    expect(styles.intern({})).toBe(0);
  });
});

describe("scrollback bound by bytes", () => {
  it.each<{ name: string; lengths: number[]; most: number; kept: number }>([
    { name: "short lines under the bound are all kept", lengths: [10, 10, 10], most: 1000, kept: 3 },
    { name: "long lines push the oldest out", lengths: [100, 100, 100, 100], most: 2 * (2 * 100 + 48), kept: 2 },
    { name: "one line larger than the bound is still kept", lengths: [10, 5000], most: 1000, kept: 1 },
  ])("$name", ({ lengths, most, kept }) => {
    const ring = new Scrollback(1000, most);
    lengths.forEach((length, i) => ring.push(record(String(i).padEnd(length, "."))));
    expect(ring.size).toBe(kept);
    expect(ring.get(ring.end - 1)?.text.startsWith(String(lengths.length - 1))).toBe(true);
    expect(ring.bytes).toBeLessThanOrEqual(Math.max(most, recordBytes(ring.get(ring.end - 1)!)));
  });

  it("keeps its byte count through wrapping and a smaller capacity", () => {
    const ring = new Scrollback(50, 10_000);
    for (let i = 0; i < 500; i++) ring.push(record("x".repeat(i % 70)));
    const counted = () => {
      let sum = 0;
      for (let n = ring.first; n < ring.end; n++) sum += recordBytes(ring.get(n)!);
      return sum;
    };
    expect(ring.bytes).toBe(counted());
    expect(ring.bytes).toBeLessThanOrEqual(10_000);
    ring.setCapacity(10);
    expect([ring.size, ring.bytes]).toEqual([10, counted()]);
  });
});
