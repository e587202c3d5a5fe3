import { describe, expect, it } from "vitest";
import { BLANK_ROW, DIVIDER_ROW, rowsToPaint, type RowContent } from "./dirty_rows";
import type { LineRecord } from "./scrollback";

const records: LineRecord[] = Array.from({ length: 20 }, (_, i) => ({ text: `line ${i}`, styles: 0 }));
const row = (line: number, marks = ""): RowContent => ({ record: records[line], start: 0, end: records[line].text.length, marks });

describe("rows a frame repaints", () => {
  it.each<{ name: string; before: (RowContent | null)[]; after: RowContent[]; shift: number; dirty: number[] }>([
    { name: "nothing changed", before: [row(0), row(1), row(2)], after: [row(0), row(1), row(2)], shift: 0, dirty: [] },
    { name: "a first paint paints every row", before: [null, null, null], after: [row(0), row(1), BLANK_ROW], shift: 0, dirty: [0, 1, 2] },
    { name: "one new line at the bottom of a full screen", before: [row(0), row(1), row(2)], after: [row(1), row(2), row(3)], shift: 1, dirty: [2] },
    { name: "many new lines", before: [row(0), row(1), row(2), row(3)], after: [row(3), row(4), row(5), row(6)], shift: 3, dirty: [1, 2, 3] },
    { name: "a whole new screen", before: [row(0), row(1)], after: [row(7), row(8)], shift: 0, dirty: [0, 1] },
    { name: "a line filling up below the others", before: [row(0), BLANK_ROW, BLANK_ROW], after: [row(0), row(1), BLANK_ROW], shift: 0, dirty: [1] },
    { name: "a selection over one line", before: [row(0), row(1), row(2)], after: [row(0), row(1, "selection0-3"), row(2)], shift: 0, dirty: [1] },
    { name: "the divider appears", before: [row(0), row(1), row(2)], after: [row(0), DIVIDER_ROW, row(5)], shift: 0, dirty: [1, 2] },
    { name: "the open line rewritten as it moves up", before: [row(0), row(1), row(2)], after: [row(1), row(9), row(10)], shift: 1, dirty: [1, 2] },
  ])("$name", ({ before, after, shift, dirty }) => {
    const painted = [...before];
    expect(rowsToPaint(painted, after)).toEqual({ shift, dirty });
    // What stays shows what it showed before, moved with the shift.
    for (let i = 0; i < after.length; i++) if (!dirty.includes(i)) expect(painted[i]).toBe(before[i + shift]);
  });

  it("does not take a blank screen for a shift", () => {
    const painted = [row(0), BLANK_ROW, BLANK_ROW];
    expect(rowsToPaint(painted, [BLANK_ROW, BLANK_ROW, BLANK_ROW])).toEqual({ shift: 0, dirty: [0] });
  });
});
