// What a terminal view shows, apart from pixels: the scrollback and the open line, their wrap at
// the view's width, where the view is scrolled to, the search, the selection and the line read
// out from the keyboard, and from these the screen's rows with their marks.

import { BLANK_ROW, DIVIDER_ROW, type RowContent } from "./dirty_rows";
import { findLinks, type LinkRange } from "./links";
import type { Mark, RowPaint } from "./paint";
import { Scrollback, toRecord, type LineRecord } from "./scrollback";
import { findMatch, matchesIn, type Match } from "./search";
import { selectedSpan, selectionText, type SelectionRange, type TextPoint } from "./selection";
import type { StyledLine } from "./styled_line";
import { StyleTable } from "./styles";
import { Viewport, rowsUpTo, splitHeights, tailRows, type Position, type RowSource, type ScrollAction } from "./viewport";
import { wrapLine } from "./wrap";

/** The part of a line that one screen row shows. */
export interface ScreenRow {
  line: number;
  start: number;
  end: number;
}

/** The screen as laid out for one frame: the rows' contents, what to paint in each, the split. */
export interface ScreenLayout {
  contents: RowContent[];
  /** What to paint in each row; its `top` is left for the renderer to set. */
  plans: (RowPaint | null)[];
  /** The row of the divider of the split view; null while following or when the view is too short. */
  divider: number | null;
  /** The split view's marker ("more lines below"); empty while following. */
  marker: string;
}

const WRAP_CACHE = 8192;

export class TerminalModel {
  readonly lines: Scrollback;
  readonly styles = new StyleTable();
  readonly viewport = new Viewport();
  /** The line the keyboard moved to (read out and marked); null when none. */
  review: number | null = null;
  private open: LineRecord | null = null;
  /** Lines before this one were on screen when it was cleared: following shows only later ones. */
  private clearMark = 0;
  private cols = 80;
  private height = 24;
  private wraps = new Map<number, number[]>();
  private openWrap: { record: LineRecord; cols: number; starts: number[] } | null = null;
  private linkCache = new Map<number, LinkRange[]>();
  private screen: (ScreenRow | null)[] = [];
  private selection: SelectionRange | null = null;
  private query = "";
  private exactSearch = false;
  private current: Match | null = null;

  constructor(scrollbackLines: number) {
    this.lines = new Scrollback(scrollbackLines);
  }

  // ---- Lines ----

  push(line: StyledLine): void {
    this.lines.push(toRecord(line, this.styles));
  }

  /** The line still being written; false when there was none before and none now. */
  setOpen(line: StyledLine | null): boolean {
    const next = line && line.text !== "" ? toRecord(line, this.styles) : null;
    if (next === null && this.open === null) return false;
    this.open = next;
    this.wraps.delete(this.lines.end);
    this.linkCache.delete(this.lines.end);
    return true;
  }

  clearScreen(): void {
    this.clearMark = this.lines.end;
  }

  /** The text of a line, the open one included. */
  record(line: number): LineRecord | undefined {
    return line === this.lines.end && this.open ? this.open : this.lines.get(line);
  }

  lineText(line: number): string | undefined {
    return this.record(line)?.text;
  }

  /** The texts of the newest `count` lines, newest last. */
  recentTexts(count: number): string[] {
    const texts: string[] = [];
    for (let line = Math.max(this.lines.first, this.lines.end - count); line < this.lines.end; line++) texts.push(this.lines.get(line)!.text);
    if (this.open) texts.push(this.open.text);
    return texts;
  }

  // ---- Size ----

  get rows(): number {
    return this.height;
  }

  get columns(): number {
    return this.cols;
  }

  /** The screen's size in cells; true when the width changed (every row wraps anew). */
  resize(cols: number, rows: number): boolean {
    this.height = rows;
    if (cols === this.cols) return false;
    this.wraps.clear();
    this.cols = cols;
    return true;
  }

  get source(): RowSource {
    return {
      first: this.lines.first,
      end: this.lines.end + (this.open ? 1 : 0),
      rows: (line) => this.wrapOf(line).length,
    };
  }

  private wrapOf(line: number): number[] {
    if (line === this.lines.end) {
      // The open line changes as it is written: its wrap is kept for as long as its record is.
      const open = this.open;
      if (!open) return wrapLine("", this.cols);
      if (this.openWrap?.record !== open || this.openWrap.cols !== this.cols)
        this.openWrap = { record: open, cols: this.cols, starts: wrapLine(open.text, this.cols) };
      return this.openWrap.starts;
    }
    let starts = this.wraps.get(line);
    if (!starts) {
      starts = wrapLine(this.record(line)?.text ?? "", this.cols);
      if (this.wraps.size >= WRAP_CACHE) this.wraps.clear();
      this.wraps.set(line, starts);
    }
    return starts;
  }

  // ---- Scrolling ----

  scroll(action: ScrollAction): void {
    this.viewport.scroll(this.source, action, this.height);
  }

  /** A wheel's rows: up for a negative count. */
  scrollRows(rows: number): void {
    if (rows < 0) this.viewport.up(this.source, -rows, this.height);
    else this.viewport.down(this.source, rows);
  }

  /** Follows the game again. */
  follow(): void {
    this.viewport.anchor = null;
  }

  get following(): boolean {
    return this.viewport.following;
  }

  /** Shows line `line` (in the upper pane when it is not near the end). */
  reveal(line: number): void {
    this.viewport.reveal(this.source, line, this.height);
  }

  // ---- Search ----

  /** The next match of `query` in the direction given, shown; null when none. */
  find(query: string, direction: "older" | "newer", exact: boolean): Match | null {
    if (query !== this.query || exact !== this.exactSearch) this.current = null;
    this.query = query;
    this.exactSearch = exact;
    this.current = findMatch(this.lines, query, this.current, direction, exact);
    if (this.current) this.reveal(this.current.line);
    return this.current;
  }

  endSearch(): void {
    this.query = "";
    this.current = null;
  }

  // ---- Selection ----

  get selectedText(): string {
    return this.selection ? selectionText(this.selection, (line) => this.lineText(line)) : "";
  }

  get selected(): SelectionRange | null {
    return this.selection;
  }

  select(range: SelectionRange | null): void {
    this.selection = range;
  }

  /**
   * The text point under a cell of the screen as last laid out: `col` cells into screen row
   * `screenRow`. Below the last row, the end of the last line; null when nothing is shown.
   */
  pointAt(screenRow: number, col: number): TextPoint | null {
    let row = this.screen[Math.max(0, Math.min(screenRow, this.screen.length - 1))];
    if (!row) row = this.screen[Math.max(0, screenRow - 1)] ?? null;
    if (!row) return null;
    const text = this.record(row.line)?.text ?? "";
    let offset = row.start;
    for (let left = col; left > 0 && offset < row.end; left--) offset += (text.codePointAt(offset) ?? 0) > 0xffff ? 2 : 1;
    if (screenRow >= this.screen.length) offset = row.end;
    return { line: row.line, offset: Math.min(offset, row.end) };
  }

  /** The web address at a point of the text, if any. */
  linkAt(point: TextPoint): LinkRange | undefined {
    const record = this.record(point.line);
    if (!record) return undefined;
    return this.linksOf(point.line, record).find((link) => point.offset >= link.start && point.offset < link.end);
  }

  // ---- The screen ----

  /** Keeps the scroll position valid after lines dropped out or the size changed. */
  settle(): void {
    this.viewport.settle(this.source, this.height);
  }

  /** The rows of the screen now: while following the tail, otherwise the split view. */
  layout(): ScreenLayout {
    const source = this.source;
    this.viewport.settle(source, this.height);
    const contents = new Array<RowContent>(this.height).fill(BLANK_ROW);
    const plans = new Array<RowPaint | null>(this.height).fill(null);
    this.screen = [];
    let marker = "";
    let divider: number | null = null;
    const anchor = this.viewport.anchor;
    if (!anchor) {
      this.planRows(tailRows(source, this.height, this.clearMark), 0, contents, plans);
    } else {
      const { upper, lower } = splitHeights(this.height);
      this.planRows(rowsUpTo(source, anchor, upper), 0, contents, plans);
      const below = this.viewport.below(source);
      marker = `▼ ${below} more ${below === 1 ? "line" : "lines"} below (End)`;
      if (lower > 0) {
        contents[upper] = DIVIDER_ROW;
        this.screen[upper] = null;
        divider = upper;
        this.planRows(tailRows(source, lower), upper + 1, contents, plans);
      }
    }
    return { contents, plans, divider, marker };
  }

  private planRows(rows: Position[], firstRow: number, contents: RowContent[], plans: (RowPaint | null)[]): void {
    rows.forEach((position, index) => {
      const record = this.record(position.line);
      const at = firstRow + index;
      if (!record || at >= this.height) return;
      const starts = this.wrapOf(position.line);
      const start = starts[position.row] ?? record.text.length;
      const end = starts[position.row + 1] ?? record.text.length;
      this.screen[at] = { line: position.line, start, end };
      const marks = this.marksOf(position.line, record);
      contents[at] = { record, start, end, marks: marks.length === 0 ? "" : marks.map((m) => `${m.kind}${m.start}-${m.end}`).join() };
      plans[at] = { top: 0, record, start, end, marks };
    });
  }

  private marksOf(line: number, record: LineRecord): Mark[] {
    const marks: Mark[] = [];
    if (this.review === line) marks.push({ start: 0, end: record.text.length, kind: "review" });
    for (const link of this.linksOf(line, record)) marks.push({ start: link.start, end: link.end, kind: "link" });
    if (this.query !== "") {
      for (const match of matchesIn(record.text, this.query, line, this.exactSearch)) {
        const current = this.current && this.current.line === line && this.current.start === match.start;
        marks.push({ start: match.start, end: match.end, kind: current ? "currentMatch" : "match" });
      }
    }
    const selected = this.selection && selectedSpan(this.selection, line, record.text.length);
    if (selected) marks.push({ ...selected, kind: "selection" });
    return marks;
  }

  private linksOf(line: number, record: LineRecord): LinkRange[] {
    if (!record.text.includes("://")) return [];
    let links = this.linkCache.get(line);
    if (!links) {
      links = findLinks(record.text);
      if (this.linkCache.size >= WRAP_CACHE) this.linkCache.clear();
      if (line !== this.lines.end) this.linkCache.set(line, links);
    }
    return links;
  }
}
