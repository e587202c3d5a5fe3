// What each row of the screen shows, so that a frame repaints only the rows that changed, and a
// screen that moved up (new lines at the bottom) moves its pixels instead of painting them again.

import type { LineRecord } from "./scrollback";

/** The content of one screen row: a part of a line with its marks, the divider, or nothing. */
export interface RowContent {
  readonly record: LineRecord | null;
  readonly start: number;
  readonly end: number;
  /** The marks over the row's line, as text: rows with the same marks look the same. */
  readonly marks: string;
}

export const BLANK_ROW: RowContent = { record: null, start: 0, end: 0, marks: "" };
export const DIVIDER_ROW: RowContent = { record: null, start: 0, end: 0, marks: "divider" };

export function sameRow(a: RowContent | null, b: RowContent): boolean {
  return a !== null && a.record === b.record && a.start === b.start && a.end === b.end && a.marks === b.marks;
}

/**
 * How many rows the screen moved up between two frames: the first row now is the one that many
 * rows down before. 0 when it did not move so, or when the first row is unchanged.
 */
export function shiftUp(before: readonly (RowContent | null)[], after: readonly RowContent[]): number {
  if (before.length !== after.length || after.length === 0 || after[0].record === null || sameRow(before[0], after[0])) return 0;
  for (let k = 1; k < before.length; k++) if (sameRow(before[k], after[0])) return k;
  return 0;
}

/**
 * The rows a frame must paint, given what the screen showed; moves `before` along with a shift.
 * Says the shift and which rows to paint.
 */
export function rowsToPaint(before: (RowContent | null)[], after: readonly RowContent[]): { shift: number; dirty: number[] } {
  const shift = shiftUp(before, after);
  if (shift > 0) {
    before.copyWithin(0, shift);
    before.fill(null, before.length - shift);
  }
  const dirty: number[] = [];
  for (let i = 0; i < after.length; i++) if (!sameRow(before[i] ?? null, after[i])) dirty.push(i);
  return { shift, dirty };
}
