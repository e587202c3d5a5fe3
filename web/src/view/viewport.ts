// Following the game and the split view. The view follows new text until the user scrolls up;
// then the upper pane stays where it was put (its bottom row is the anchor, held by absolute line
// number so that dropped old lines do not move it) and the lower pane keeps the live tail.

/** What the viewport needs to know of the lines: their numbers and how many rows each takes. */
export interface RowSource {
  readonly first: number;
  /** One past the last line shown (the open line included). */
  readonly end: number;
  rows(line: number): number;
}

/** One screen row: row `row` of line `line`. */
export interface Position {
  line: number;
  row: number;
}

export type ScrollAction = "pageUp" | "pageDown" | "lineUp" | "lineDown" | "top" | "bottom";

export function comparePositions(a: Position, b: Position): number {
  return a.line - b.line || a.row - b.row;
}

/** The last row of all; null when there are no lines. */
export function lastPosition(source: RowSource): Position | null {
  if (source.end <= source.first) return null;
  return { line: source.end - 1, row: source.rows(source.end - 1) - 1 };
}

/** `count` rows further up, stopping at the first row. */
export function moveUp(source: RowSource, from: Position, count: number): Position {
  let { line, row } = from;
  while (count > 0) {
    if (row >= count) return { line, row: row - count };
    count -= row + 1;
    if (line - 1 < source.first) return { line, row: 0 };
    line -= 1;
    row = source.rows(line) - 1;
  }
  return { line, row };
}

/** `count` rows further down; null when that passes the last row. */
export function moveDown(source: RowSource, from: Position, count: number): Position | null {
  let { line, row } = from;
  row += count;
  while (line < source.end && row >= source.rows(line)) {
    row -= source.rows(line);
    line += 1;
  }
  return line < source.end ? { line, row } : null;
}

/** The rows of a pane of `height` rows whose bottom row is `bottom`, top first. */
export function rowsUpTo(source: RowSource, bottom: Position, height: number, stopBefore = -Infinity): Position[] {
  const rows: Position[] = [];
  let { line, row } = bottom;
  while (rows.length < height && line >= source.first && line >= stopBefore) {
    rows.push({ line, row });
    if (row > 0) row -= 1;
    else {
      line -= 1;
      if (line >= source.first) row = source.rows(line) - 1;
    }
  }
  return rows.reverse();
}

/** The rows of the lower pane (or of the whole view while following). */
export function tailRows(source: RowSource, height: number, stopBefore = -Infinity): Position[] {
  const bottom = lastPosition(source);
  return bottom ? rowsUpTo(source, bottom, height, stopBefore) : [];
}

/** The view's layout for `height` rows: how many rows the lower pane gets when split. */
export function splitHeights(height: number): { upper: number; lower: number } {
  if (height < 8) return { upper: height, lower: 0 };
  const lower = Math.max(3, Math.floor(height * 0.3));
  // One row between the panes holds the divider.
  return { upper: height - lower - 1, lower };
}

export class Viewport {
  /** The bottom row of the upper pane; null while following. */
  anchor: Position | null = null;

  get following(): boolean {
    return this.anchor === null;
  }

  /** Applies a scroll key for a view of `height` rows. */
  scroll(source: RowSource, action: ScrollAction, height: number): void {
    const { upper } = splitHeights(height);
    const page = Math.max(1, upper - 1);
    switch (action) {
      case "bottom":
        this.anchor = null;
        return;
      case "top": {
        const top = { line: source.first, row: 0 };
        this.anchor = source.end > source.first ? (moveDown(source, top, upper - 1) ?? null) : null;
        return;
      }
      case "pageUp":
      case "lineUp":
        this.up(source, action === "pageUp" ? page : 1, height);
        return;
      case "pageDown":
      case "lineDown":
        this.down(source, action === "pageDown" ? page : 1);
        return;
    }
  }

  /** Scrolls `count` rows up (a wheel step); from following, the upper pane starts at the tail. */
  up(source: RowSource, count: number, height: number): void {
    const bottom = lastPosition(source);
    if (!bottom) return;
    const { upper } = splitHeights(height);
    const from = this.anchor ?? bottom;
    const next = moveUp(source, from, count);
    // The upper pane is never scrolled so far up that rows above the first line show.
    const lowest = moveDown(source, { line: source.first, row: 0 }, upper - 1);
    if (!lowest) {
      // Everything fits on one screen: there is nothing to scroll back to.
      this.anchor = null;
      return;
    }
    this.anchor = comparePositions(next, lowest) < 0 ? lowest : next;
    if (comparePositions(this.anchor, bottom) >= 0) this.anchor = null;
  }

  down(source: RowSource, count: number): void {
    if (!this.anchor) return;
    const next = moveDown(source, this.anchor, count);
    const bottom = lastPosition(source);
    this.anchor = next && bottom && comparePositions(next, bottom) < 0 ? next : null;
  }

  /** Keeps the anchor on a line that is still kept after old lines dropped, and rows valid. */
  settle(source: RowSource, height: number): void {
    if (!this.anchor) return;
    if (this.anchor.line < source.first) {
      const { upper } = splitHeights(height);
      this.anchor = moveDown(source, { line: source.first, row: 0 }, upper - 1);
    }
    if (this.anchor && this.anchor.line < source.end)
      this.anchor = { line: this.anchor.line, row: Math.min(this.anchor.row, source.rows(this.anchor.line) - 1) };
    else this.anchor = null;
  }

  /** Puts line `line` in the middle of the upper pane (for a search match). */
  reveal(source: RowSource, line: number, height: number): void {
    const { upper } = splitHeights(height);
    const at = { line, row: 0 };
    const below = moveDown(source, at, Math.floor(upper / 2));
    const bottom = lastPosition(source);
    const lowest = moveDown(source, { line: source.first, row: 0 }, upper - 1);
    if (!below || !bottom || comparePositions(below, bottom) >= 0) {
      // Near the end the match is visible while following, unless the view is too short.
      this.anchor = null;
      return;
    }
    this.anchor = lowest && comparePositions(below, lowest) < 0 ? lowest : below;
  }

  /** Lines below the upper pane's bottom line, for the "more below" marker. */
  below(source: RowSource): number {
    return this.anchor ? Math.max(0, source.end - 1 - this.anchor.line) : 0;
  }
}
