import { describe, expect, it } from "vitest";
import { Scrollback, styleIdAt, toRecord } from "./scrollback";
import { StyleTable } from "./styles";
import type { StyledLine } from "./styled_line";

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
    { name: "unstyled", line: { text: "abc", runs: [], source: "game" }, single: true, at: [[0, {}], [2, {}]] },
    { name: "one style", line: { text: "abc", runs: [{ start: 0, style: red }], source: "game" }, single: true, at: [[1, red]] },
    {
      name: "two runs",
      line: { text: "abcd", runs: [{ start: 0, style: {} }, { start: 2, style: red }], source: "game" },
      single: false,
      at: [[1, {}], [2, red], [3, red]],
    },
    {
      name: "a run that does not start at 0",
      line: { text: "abcd", runs: [{ start: 3, style: red }], source: "game" },
      single: false,
      at: [[0, {}], [3, red]],
    },
  ])("$name", ({ line, single, at }) => {
    const rec = toRecord(line, table);
    expect(typeof rec.styles === "number").toBe(single);
    for (const [offset, style] of at) expect(table.get(styleIdAt(rec, offset))).toEqual(style);
  });

  it("interns equal styles once", () => {
    const styles = new StyleTable();
    expect(styles.intern({ fg: 1, bold: true })).toBe(styles.intern({ bold: true, fg: 1 }));
    expect(styles.intern({ fg: 1 })).not.toBe(styles.intern({ fg: 2 }));
    expect(styles.intern({})).toBe(0);
  });
});
