import { describe, expect, it } from "vitest";
import { localLine } from "./styled_line";
import { TerminalModel } from "./terminal_model";

/** A model of `count` numbered lines on a screen of `cols` by `rows` cells. */
function model(count: number, cols = 20, rows = 10, prefix = "linha"): TerminalModel {
  const m = new TerminalModel(1000);
  for (let i = 0; i < count; i++) m.push(localLine(`${prefix} ${i}`));
  m.resize(cols, rows);
  return m;
}

/** The text each screen row shows; "--" for the divider, "" for a blank row. */
function screen(m: TerminalModel): string[] {
  const { contents, plans, divider } = m.layout();
  return contents.map((row, index) => (index === divider ? "--" : row.record ? row.record.text.slice(row.start, row.end) : plans[index] ? "?" : ""));
}

describe("the screen's rows", () => {
  it("while following, shows the newest rows, long lines wrapped at the width, the open line last", () => {
    const m = model(3, 10, 4);
    m.push(localLine("uma linha bem longa"));
    m.setOpen(localLine("Prompt>"));
    expect(screen(m)).toEqual(["linha 2", "uma linha ", "bem longa", "Prompt>"]);
    expect(m.layout().marker).toBe("");
  });

  it("after a clear, following shows only the lines that came after it", () => {
    const m = model(5, 20, 4);
    m.clearScreen();
    m.push(localLine("nova"));
    expect(screen(m)).toEqual(["nova", "", "", ""]);
    // The scrollback keeps the rest: scrolling up reaches it.
    m.scroll("top");
    expect(screen(m)[0]).toBe("linha 0");
  });

  it("a new width wraps every line anew", () => {
    const m = model(1, 20, 2);
    m.push(localLine("abcdefghij"));
    expect(screen(m)).toEqual(["linha 0", "abcdefghij"]);
    expect(m.resize(4, 2)).toBe(true);
    expect(screen(m)).toEqual(["efgh", "ij"]);
    expect(m.resize(4, 3)).toBe(false);
  });
});

describe("scrolling", () => {
  it("a page up splits the view over the live tail; the marker counts the lines below; bottom follows again", () => {
    const m = model(100, 20, 10);
    m.scroll("pageUp");
    expect(m.following).toBe(false);
    const { divider, marker } = m.layout();
    const rows = screen(m);
    // Ten rows: six for the upper pane, the divider, three for the tail.
    expect(divider).toBe(6);
    expect(rows.slice(7)).toEqual(["linha 97", "linha 98", "linha 99"]);
    const upperBottom = Number(rows[5].split(" ")[1]);
    expect(upperBottom).toBeLessThan(97);
    expect(marker).toBe(`▼ ${99 - upperBottom} more lines below (End)`);
    m.scroll("bottom");
    expect(m.following).toBe(true);
    expect(screen(m).at(-1)).toBe("linha 99");
  });

  it.each<{ name: string; rows: number[]; following: boolean }>([
    { name: "a wheel up leaves the tail", rows: [-3], following: false },
    { name: "as far down again follows", rows: [-3, 3], following: true },
    { name: "down while following stays", rows: [5], following: true },
    { name: "far up stops at the first line", rows: [-1000], following: false },
  ])("$name", ({ rows, following }) => {
    const m = model(100, 20, 10);
    for (const count of rows) m.scrollRows(count);
    expect(m.following).toBe(following);
    if (!following) expect(Number(screen(m)[0].split(" ")[1])).toBeGreaterThanOrEqual(0);
  });

  it("stays on its lines as old lines drop out, until they are gone", () => {
    const m = new TerminalModel(50);
    for (let i = 0; i < 50; i++) m.push(localLine(`linha ${i}`));
    m.resize(20, 10);
    m.scroll("pageUp");
    const before = screen(m)[0];
    for (let i = 50; i < 55; i++) m.push(localLine(`linha ${i}`));
    expect(screen(m)[0]).toBe(before);
    for (let i = 55; i < 150; i++) m.push(localLine(`linha ${i}`));
    // The lines it showed are gone: the upper pane starts at the oldest line kept.
    expect(screen(m)[0]).toBe("linha 100");
  });

  it("everything on one screen leaves nothing to scroll back to", () => {
    const m = model(3, 20, 10);
    m.scroll("pageUp");
    expect(m.following).toBe(true);
  });
});

describe("search and marks", () => {
  it("a match out of sight is revealed in the upper pane and marked as the current one", () => {
    const m = model(100, 20, 10);
    const match = m.find("linha 5", "older", false);
    expect(match?.line).toBe(59);
    const { plans } = m.layout();
    const row = plans.find((plan) => plan?.record.text === "linha 59");
    expect(row?.marks).toEqual([{ start: 0, end: 7, kind: "currentMatch" }]);
    expect(m.following).toBe(false);
    m.endSearch();
    expect(m.layout().plans.flatMap((plan) => plan?.marks ?? [])).toEqual([]);
  });

  it("the selection is marked on each row it covers, and read as text", () => {
    const m = model(3, 20, 3);
    m.select({ from: { line: 0, offset: 6 }, to: { line: 2, offset: 5 } });
    expect(m.layout().plans.map((plan) => plan?.marks)).toEqual([
      [{ start: 6, end: 7, kind: "selection" }],
      [{ start: 0, end: 7, kind: "selection" }],
      [{ start: 0, end: 5, kind: "selection" }],
    ]);
    expect(m.selectedText).toBe("0\nlinha 1\nlinha");
  });
});

describe("the point under a cell", () => {
  const m = model(1, 10, 4);
  m.push(localLine("a😀b caverna"));
  m.layout();
  it.each<{ name: string; row: number; col: number; point: { line: number; offset: number } | null }>([
    { name: "first cell", row: 0, col: 0, point: { line: 0, offset: 0 } },
    { name: "past a line's end", row: 0, col: 9, point: { line: 0, offset: 7 } },
    { name: "after a character beyond the BMP", row: 1, col: 2, point: { line: 1, offset: 3 } },
    { name: "a row wrapped at a space", row: 2, col: 1, point: { line: 1, offset: 6 } },
    { name: "below the last row", row: 9, col: 0, point: { line: 1, offset: 12 } },
  ])("$name", ({ row, col, point }) => {
    expect(m.pointAt(row, col)).toEqual(point);
  });

  it("nothing shown, no point", () => {
    const empty = new TerminalModel(10);
    empty.layout();
    expect(empty.pointAt(0, 0)).toBeNull();
  });
});
