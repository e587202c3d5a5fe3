// A terminal view over a canvas with its own scrollback: the game view of the main window, and
// of any other window that shows lines of game text (the chat). It draws from the glyph
// service's bitmaps, paints at most once per animation frame and only the rows on screen.

import { GlyphAtlas, type Variant } from "./atlas";
import { DEFAULT_FAMILY, type FontMetrics, type FontSpec, type GlyphSource } from "./glyphs";
import { onNextFrame, whenIdle } from "./frame";
import { findLinks, type LinkRange } from "./links";
import { BLANK_ROW, DIVIDER_ROW, rowsToPaint, type RowContent } from "./dirty_rows";
import { clearFrame, DEFAULT_PALETTE, fillBand, paintRow, type Frame, type Mark, type Palette, type RowPaint } from "./paint";
import { Scrollback, toRecord, type LineRecord } from "./scrollback";
import { findMatch, matchesIn, type Match } from "./search";
import { orderPoints, selectedSpan, selectionText, wordAt, type SelectionRange, type TextPoint } from "./selection";
import type { StyledLine } from "./styled_line";
import { StyleTable } from "./styles";
import { TextMirror } from "./text_mirror";
import { Viewport, rowsUpTo, splitHeights, tailRows, type Position, type RowSource, type ScrollAction } from "./viewport";
import { wantWarmGlyphs, warmRows } from "./warm";
import { wrapLine } from "./wrap";

export interface TerminalOptions {
  glyphs: GlyphSource;
  family: string;
  sizePx: number;
  scrollbackLines: number;
  /** The accessible name of the text (the screen reader's name for the log). */
  label: string;
  palette?: Palette;
  /** Called for a click on a web address in the text. */
  openLink?: (url: string) => void;
  /** Readies glyphs and painting in idle time after each font is set (a view that floods). */
  warmUp?: boolean;
}

/** Figures for the benchmark: what was painted and when. */
export interface PaintStats {
  frames: number;
  lastPaint: number;
  longestGap: number;
  linesAdded: number;
  /** One past the newest line when the last frame was painted. */
  paintedEnd: number;
}

interface ScreenRow {
  line: number;
  start: number;
  end: number;
}

const PADDING = 4;
const WHEEL_ROWS = 3;
const WRAP_CACHE = 8192;
const LINES_PAINT_MS = 50;
/** Paints of warm rows, one per idle callback: enough for the engine to compile the paint path. */
const WARM_PAINTS = 8;

export class TerminalView {
  readonly element: HTMLElement;
  readonly canvas: HTMLCanvasElement;
  readonly lines: Scrollback;
  readonly styles = new StyleTable();
  readonly stats: PaintStats = { frames: 0, lastPaint: 0, longestGap: 0, linesAdded: 0, paintedEnd: 0 };
  private readonly context: CanvasRenderingContext2D;
  private readonly marker: HTMLElement;
  private readonly mirror: TextMirror;
  private readonly viewport = new Viewport();
  private readonly palette: Palette;
  private open: LineRecord | null = null;
  /** Lines before this one were on screen when it was cleared: following shows only later ones. */
  private clearMark = 0;
  private atlas: GlyphAtlas | null = null;
  private metrics: FontMetrics | null = null;
  private fontRequest = 0;
  private fontFamily = "";
  private fontSize = 0;
  private shownColour: (rgb: number) => number = (rgb) => rgb;
  private image: ImageData | null = null;
  private cols = 80;
  private rows = 24;
  private wraps = new Map<number, number[]>();
  private openWrap: { record: LineRecord; cols: number; starts: number[] } | null = null;
  private linkCache = new Map<number, LinkRange[]>();
  private screen: (ScreenRow | null)[] = [];
  /** What each row of the canvas shows now; null for a row to paint whatever it should show. */
  private painted: (RowContent | null)[] = [];
  private repaintAll = true;
  private selection: SelectionRange | null = null;
  private dragFrom: TextPoint | null = null;
  private dragged = false;
  private query = "";
  private exactSearch = false;
  private current: Match | null = null;
  private review: number | null = null;
  private frameRequested = false;
  private urgent = false;
  private lastActivity = 0;
  private resizeObserver: ResizeObserver | null = null;
  private readonly listening = new AbortController();

  constructor(
    host: HTMLElement,
    private readonly options: TerminalOptions,
  ) {
    this.element = host;
    this.palette = options.palette ?? DEFAULT_PALETTE;
    this.lines = new Scrollback(options.scrollbackLines);
    host.classList.add("terminal");
    this.canvas = document.createElement("canvas");
    this.canvas.setAttribute("aria-hidden", "true");
    this.marker = document.createElement("div");
    this.marker.className = "terminal-marker";
    this.marker.hidden = true;
    host.append(this.canvas, this.marker);
    this.mirror = new TextMirror(host, options.label);
    // Drawn from pixels the page computes: a canvas kept in memory takes them without a round trip
    // through the graphics driver, which under software rendering costs more than the drawing.
    const context = this.canvas.getContext("2d", { alpha: false, willReadFrequently: true });
    if (!context) throw new Error("no 2D canvas");
    this.context = context;
    this.fillBackground();
    this.listen();
    void this.setFont(options.family, options.sizePx);
  }

  // ---- Lines ----

  /** Appends a completed line to the scrollback; it is painted with the next frame. */
  push(line: StyledLine): void {
    this.lines.push(toRecord(line, this.styles));
    this.stats.linesAdded += 1;
    this.mirror.add(line.text);
    this.changed(false);
  }

  /** The line still being written (a prompt), shown after the last line; null or empty for none. */
  setOpen(line: StyledLine | null): void {
    const next = line && line.text !== "" ? toRecord(line, this.styles) : null;
    if (next === null && this.open === null) return;
    this.open = next;
    this.wraps.delete(this.lines.end);
    this.linkCache.delete(this.lines.end);
    this.changed(false);
  }

  /** Clears the visible screen; the scrollback keeps every line. */
  clearScreen(): void {
    this.clearMark = this.lines.end;
    this.changed();
  }

  setCapacity(lines: number): void {
    this.lines.setCapacity(lines);
    this.changed();
  }

  /** Applies settings; only what changed is redone (a new font clears the atlas). */
  configure(settings: { family: string; sizePx: number; scrollbackLines: number; shownColour?: (rgb: number) => number }): void {
    if (settings.family !== this.fontFamily || settings.sizePx !== this.fontSize) void this.setFont(settings.family, settings.sizePx);
    if (settings.scrollbackLines !== this.lines.capacity) this.setCapacity(settings.scrollbackLines);
    if (settings.shownColour !== undefined) {
      this.shownColour = settings.shownColour;
      this.repaint();
    }
  }

  // ---- Font ----

  async setFont(family: string, sizePx: number): Promise<void> {
    const request = ++this.fontRequest;
    this.fontFamily = family;
    this.fontSize = sizePx;
    const spec = (variant: Variant): FontSpec => ({
      family,
      sizePx,
      bold: (variant & 1) !== 0,
      italic: (variant & 2) !== 0,
      antialias: "gray",
    });
    let all: FontMetrics[];
    try {
      all = await Promise.all(([0, 1, 2, 3] as Variant[]).map((v) => this.options.glyphs.metrics(spec(v))));
    } catch (error) {
      if (request !== this.fontRequest) return;
      // A font that is gone (uninstalled since it was chosen) gives way to the embedded one.
      if (family !== DEFAULT_FAMILY) return this.setFont(DEFAULT_FAMILY, sizePx);
      throw error;
    }
    if (request !== this.fontRequest) return;
    this.metrics = all[0];
    this.repaintAll = true;
    this.atlas = new GlyphAtlas(
      GlyphAtlas.cellOf(all[0]),
      (variant, chars) => this.options.glyphs.rasterize(spec(variant), chars),
      all.map((m, v) => (v & 1) !== 0 && m.syntheticBold),
    );
    // The printable ASCII characters in one request, before they are first needed.
    for (let code = 33; code < 127; code++) this.atlas.mask(0, code);
    void this.atlas.flush().then(() => this.repaint());
    this.layout();
    if (this.options.warmUp) this.warm(request);
  }

  /**
   * In idle time after a font is set: the rest of the warm glyphs in one batch, then a few paints
   * of warm rows into the frame's pixels, which are never shown (every paint clears them first).
   * Lines arriving meanwhile stop it: they warm the paint path themselves.
   */
  private warm(request: number): void {
    const lines = this.stats.linesAdded;
    const paint = (passes: number) =>
      whenIdle(() => {
        if (passes > 0 && request === this.fontRequest && lines === this.stats.linesAdded && this.warmPaint()) paint(passes - 1);
      });
    whenIdle(() => {
      const atlas = this.atlas;
      if (!atlas || request !== this.fontRequest) return;
      if (wantWarmGlyphs(atlas)) void atlas.flush().then(() => paint(WARM_PAINTS));
      else paint(WARM_PAINTS);
    });
  }

  private warmPaint(): boolean {
    const atlas = this.atlas;
    const metrics = this.metrics;
    const image = this.image;
    if (!atlas || !metrics || !image) return false;
    const frame: Frame = { pixels: new Uint32Array(image.data.buffer), width: image.width, height: image.height };
    const decorations = { underlinePosition: metrics.underlinePosition, underlineThickness: metrics.underlineThickness };
    const table = new StyleTable();
    clearFrame(frame, this.palette);
    this.repaintAll = true;
    warmRows(this.cols, this.rows, table).forEach((record, index) => {
      const top = PADDING + index * atlas.cell.height;
      paintRow(frame, { top, record, start: 0, end: record.text.length, marks: [] }, PADDING, atlas, table, this.palette, decorations, this.shownColour);
    });
    return true;
  }

  /** The CSS font of the view's text, for controls that should look the same (the input line). */
  get fontMetrics(): FontMetrics | null {
    return this.metrics;
  }

  // ---- Scrolling ----

  scroll(action: ScrollAction): void {
    this.viewport.scroll(this.source, action, this.rows);
    this.changed();
  }

  get following(): boolean {
    return this.viewport.following;
  }

  // ---- Search ----

  /**
   * Finds the next match of `query` in the direction given and shows it; null when none. `exact`
   * compares case and accents too.
   */
  find(query: string, direction: "older" | "newer", exact = false): Match | null {
    if (query !== this.query || exact !== this.exactSearch) this.current = null;
    this.query = query;
    this.exactSearch = exact;
    this.current = findMatch(this.lines, query, this.current, direction, exact);
    if (this.current) this.viewport.reveal(this.source, this.current.line, this.rows);
    this.changed();
    return this.current;
  }

  /** Stops highlighting matches. */
  endSearch(): void {
    this.query = "";
    this.current = null;
    this.changed();
  }

  /** The texts of the newest `count` lines, newest last. */
  recentTexts(count: number): string[] {
    const texts: string[] = [];
    for (let line = Math.max(this.lines.first, this.lines.end - count); line < this.lines.end; line++)
      texts.push(this.lines.get(line)!.text);
    if (this.open) texts.push(this.open.text);
    return texts;
  }

  /** The text of the line a search found (for announcing it). */
  lineText(line: number): string | undefined {
    return this.record(line)?.text;
  }

  // ---- Selection ----

  get selectedText(): string {
    return this.selection ? selectionText(this.selection, (line) => this.record(line)?.text) : "";
  }

  clearSelection(): void {
    if (!this.selection) return;
    this.selection = null;
    this.changed();
  }

  /** Copies the selection as plain text; false when nothing is selected. */
  copy(): boolean {
    const text = this.selectedText;
    if (text === "") return false;
    copyText(text);
    return true;
  }

  /**
   * Where `needle` is drawn on screen now, as a point in page coordinates at the middle of its
   * first cell; null when it is not on screen.
   */
  locate(needle: string): { x: number; y: number } | null {
    const cell = this.atlas?.cell;
    if (!cell) return null;
    const dpr = window.devicePixelRatio || 1;
    const bounds = this.canvas.getBoundingClientRect();
    for (let index = 0; index < this.screen.length; index++) {
      const row = this.screen[index];
      const text = row && this.record(row.line)?.text.slice(row.start, row.end);
      const at = text ? text.indexOf(needle) : -1;
      if (at < 0) continue;
      const col = [...text!.slice(0, at)].length;
      return {
        x: bounds.left + (PADDING + col * cell.width + cell.width / 2) / dpr,
        y: bounds.top + (PADDING + index * cell.height + cell.height / 2) / dpr,
      };
    }
    return null;
  }

  // ---- Painting ----

  private get source(): RowSource {
    return {
      first: this.lines.first,
      end: this.lines.end + (this.open ? 1 : 0),
      rows: (line) => this.wrapOf(line).length,
    };
  }

  private record(line: number): LineRecord | undefined {
    return line === this.lines.end && this.open ? this.open : this.lines.get(line);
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

  /**
   * Asks for a paint with the next frame. New lines alone are painted at most every
   * LINES_PAINT_MS: in a flood that is still a steady picture, and the frames between are left
   * to reading the flood and to the keys. Anything the user did is painted with the next frame.
   */
  private changed(urgent = true): void {
    this.urgent ||= urgent;
    if (this.frameRequested) return;
    this.frameRequested = true;
    onNextFrame(() => {
      this.frameRequested = false;
      if (!this.urgent && performance.now() - this.stats.lastPaint < LINES_PAINT_MS) {
        this.changed(false);
        return;
      }
      this.urgent = false;
      this.paint();
    });
  }

  /**
   * Fits the canvas to the view. Called from the resize observer (`resizing`), which runs in the
   * frame that shows the new size: the canvas, which a new size clears, is painted again at once,
   * so that no frame shows it empty or stretched.
   */
  private layout(resizing = false): void {
    const dpr = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.floor(this.element.clientWidth * dpr));
    const height = Math.max(1, Math.floor(this.element.clientHeight * dpr));
    const resized = this.canvas.width !== width || this.canvas.height !== height || !this.image;
    if (resized) {
      this.canvas.width = width;
      this.canvas.height = height;
      this.image = this.context.createImageData(width, height);
      this.repaintAll = true;
      this.fillBackground();
    }
    const cell = this.atlas?.cell;
    if (cell) {
      const cols = Math.max(1, Math.floor((width - 2 * PADDING) / cell.width));
      if (cols !== this.cols) {
        this.wraps.clear();
        this.cols = cols;
        this.repaintAll = true;
      }
      this.rows = Math.max(1, Math.floor((height - PADDING) / cell.height));
    }
    this.viewport.settle(this.source, this.rows);
    if (resizing && resized && this.atlas) this.paint();
    else this.changed();
  }

  private paint(): void {
    const atlas = this.atlas;
    const metrics = this.metrics;
    const image = this.image;
    if (!atlas || !metrics || !image) return;
    const now = performance.now();
    if (this.stats.frames > 0 && now - this.lastActivity < 1000)
      this.stats.longestGap = Math.max(this.stats.longestGap, now - this.stats.lastPaint);
    this.lastActivity = now;
    const source = this.source;
    this.viewport.settle(source, this.rows);
    const frame: Frame = { pixels: new Uint32Array(image.data.buffer), width: image.width, height: image.height };
    const cellHeight = atlas.cell.height;
    const contents: RowContent[] = new Array(this.rows).fill(BLANK_ROW);
    const plans: (RowPaint | null)[] = new Array(this.rows).fill(null);
    this.screen = [];
    let marker = "";
    const anchor = this.viewport.anchor;
    if (!anchor) {
      this.planRows(tailRows(source, this.rows, this.clearMark), 0, contents, plans);
    } else {
      const { upper, lower } = splitHeights(this.rows);
      this.planRows(rowsUpTo(source, anchor, upper), 0, contents, plans);
      const below = this.viewport.below(source);
      marker = `▼ ${below} more ${below === 1 ? "line" : "lines"} below (End)`;
      if (lower > 0) {
        contents[upper] = DIVIDER_ROW;
        this.screen[upper] = null;
        this.planRows(tailRows(source, lower), upper + 1, contents, plans);
        this.marker.style.top = `${(PADDING + upper * cellHeight) / (window.devicePixelRatio || 1)}px`;
      } else {
        this.marker.style.top = "";
      }
    }
    const whole = this.repaintAll || this.painted.length !== this.rows;
    if (whole) {
      clearFrame(frame, this.palette);
      this.painted = new Array(this.rows).fill(null);
      this.repaintAll = false;
    }
    const { shift, dirty } = rowsToPaint(this.painted, contents);
    const bandTop = (index: number) => PADDING + index * cellHeight;
    if (shift > 0) frame.pixels.copyWithin(bandTop(0) * frame.width, bandTop(shift) * frame.width, bandTop(this.rows) * frame.width);
    const decorations = { underlinePosition: metrics.underlinePosition, underlineThickness: metrics.underlineThickness };
    for (const index of dirty) {
      const top = bandTop(index);
      fillBand(frame, top, cellHeight, this.palette.bg);
      const plan = plans[index];
      if (plan) paintRow(frame, plan, PADDING, atlas, this.styles, this.palette, decorations, this.shownColour);
      else if (contents[index] === DIVIDER_ROW)
        fillBand(frame, top + Math.floor(cellHeight / 2), Math.max(1, metrics.underlineThickness), this.palette.divider);
      this.painted[index] = contents[index];
    }
    // Only the band that changed goes to the canvas: the rest of its pixels are as they were.
    const from = shift > 0 ? 0 : dirty.length > 0 ? dirty[0] : -1;
    if (whole) {
      this.context.putImageData(image, 0, 0);
    } else if (from >= 0) {
      const to = shift > 0 ? this.rows : dirty[dirty.length - 1] + 1;
      this.context.putImageData(image, 0, 0, 0, bandTop(from), frame.width, bandTop(to) - bandTop(from));
    }
    if (this.marker.textContent !== marker) this.marker.textContent = marker;
    this.marker.hidden = marker === "";
    this.stats.frames += 1;
    this.stats.lastPaint = performance.now();
    this.stats.paintedEnd = this.lines.end;
    if (atlas.hasWanted) void atlas.flush().then((arrived) => arrived && this.repaint());
  }

  /**
   * The background alone, until there is text to paint: an opaque canvas starts out black, and
   * its glyphs come from the glyph service some time after the page is first shown.
   */
  private fillBackground(): void {
    const bg = this.palette.bg;
    this.context.fillStyle = `rgb(${bg >> 16} ${(bg >> 8) & 0xff} ${bg & 0xff})`;
    this.context.fillRect(0, 0, this.canvas.width, this.canvas.height);
  }

  /** Paints every row with the next frame (new glyphs, colours or pixels). */
  private repaint(): void {
    this.repaintAll = true;
    this.changed();
  }

  private planRows(rows: Position[], firstRow: number, contents: RowContent[], plans: (RowPaint | null)[]): void {
    const cellHeight = this.atlas!.cell.height;
    rows.forEach((position, index) => {
      const record = this.record(position.line);
      const at = firstRow + index;
      if (!record || at >= this.rows) return;
      const starts = this.wrapOf(position.line);
      const start = starts[position.row] ?? record.text.length;
      const end = starts[position.row + 1] ?? record.text.length;
      this.screen[at] = { line: position.line, start, end };
      const marks = this.marksOf(position.line, record);
      contents[at] = { record, start, end, marks: marks.length === 0 ? "" : marks.map((m) => `${m.kind}${m.start}-${m.end}`).join() };
      plans[at] = { top: PADDING + at * cellHeight, record, start, end, marks };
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

  // ---- Input ----

  private pointAt(event: MouseEvent): TextPoint | null {
    const cell = this.atlas?.cell;
    if (!cell) return null;
    const dpr = window.devicePixelRatio || 1;
    const bounds = this.canvas.getBoundingClientRect();
    const x = (event.clientX - bounds.left) * dpr - PADDING;
    const y = (event.clientY - bounds.top) * dpr - PADDING;
    const screenRow = Math.floor(y / cell.height);
    let row = this.screen[Math.max(0, Math.min(screenRow, this.screen.length - 1))];
    if (!row) row = this.screen[Math.max(0, screenRow - 1)] ?? null;
    if (!row) return null;
    const text = this.record(row.line)?.text ?? "";
    let offset = row.start;
    for (let col = Math.floor(Math.max(0, x) / cell.width); col > 0 && offset < row.end; col--)
      offset += (text.codePointAt(offset) ?? 0) > 0xffff ? 2 : 1;
    if (screenRow >= this.screen.length) offset = row.end;
    return { line: row.line, offset: Math.min(offset, row.end) };
  }

  private linkAt(point: TextPoint): LinkRange | undefined {
    const record = this.record(point.line);
    if (!record) return undefined;
    return this.linksOf(point.line, record).find((link) => point.offset >= link.start && point.offset < link.end);
  }

  private listen(): void {
    const canvas = this.canvas;
    // The window outlives a view (a chat tab's view is made anew): its listeners go with the view.
    const { signal } = this.listening;
    this.resizeObserver = new ResizeObserver(() => this.layout(true));
    this.resizeObserver.observe(this.element);
    this.element.addEventListener("wheel", (event) => {
      event.preventDefault();
      const rows = Math.max(1, Math.round(Math.abs(event.deltaY) / 40)) * WHEEL_ROWS;
      if (event.deltaY < 0) this.viewport.up(this.source, rows, this.rows);
      else this.viewport.down(this.source, rows);
      this.changed();
    }, { passive: false });
    canvas.addEventListener("mousedown", (event) => {
      if (event.button !== 0) return;
      this.dragFrom = this.pointAt(event);
      this.dragged = false;
      if (this.selection) this.clearSelection();
    });
    window.addEventListener("mousemove", (event) => {
      if (!this.dragFrom || (event.buttons & 1) === 0) {
        if (event.target === canvas) {
          const point = this.pointAt(event);
          canvas.classList.toggle("over-link", !!point && !!this.linkAt(point));
        }
        return;
      }
      const point = this.pointAt(event);
      if (!point) return;
      this.dragged = true;
      this.selection = orderPoints(this.dragFrom, point);
      this.changed();
    }, { signal });
    window.addEventListener("mouseup", (event) => {
      const from = this.dragFrom;
      this.dragFrom = null;
      if (!from || event.button !== 0 || this.dragged) return;
      const link = this.linkAt(from);
      if (link) this.options.openLink?.(link.url);
    }, { signal });
    canvas.addEventListener("dblclick", (event) => {
      const point = this.pointAt(event);
      const text = point && this.record(point.line)?.text;
      if (!point || !text) return;
      const word = wordAt(text, point.offset);
      this.selection = { from: { line: point.line, offset: word.start }, to: { line: point.line, offset: word.end } };
      this.changed();
    });
    this.element.addEventListener("keydown", (event) => this.onKey(event));
  }

  /** Keys while the view itself has the focus: reading the scrollback line by line. */
  private onKey(event: KeyboardEvent): void {
    if ((event.ctrlKey || event.metaKey) && (event.key === "c" || event.key === "C" || event.key === "Insert")) {
      if (this.copy()) event.preventDefault();
      return;
    }
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const last = this.lines.end - 1;
    let line = this.review;
    switch (event.key) {
      case "ArrowUp":
        line = line === null ? last : Math.max(this.lines.first, line - 1);
        break;
      case "ArrowDown":
        line = line === null ? last : Math.min(last, line + 1);
        break;
      case "Home":
        line = this.lines.first;
        break;
      case "End":
        line = null;
        this.viewport.anchor = null;
        this.mirror.announce(this.lineText(last) ?? "");
        break;
      case "PageUp":
      case "PageDown":
        this.scroll(event.key === "PageUp" ? "pageUp" : "pageDown");
        event.preventDefault();
        return;
      case "Escape":
        line = null;
        this.viewport.anchor = null;
        this.clearSelection();
        break;
      default:
        return;
    }
    event.preventDefault();
    this.review = line;
    if (line !== null && last >= this.lines.first) {
      this.viewport.reveal(this.source, line, this.rows);
      this.mirror.announce(this.lineText(line) ?? "");
    }
    this.changed();
  }

  destroy(): void {
    this.listening.abort();
    this.resizeObserver?.disconnect();
    this.element.replaceChildren();
  }
}

/** Puts plain text on the clipboard through a copy event, which works without a secure origin. */
export function copyText(text: string): void {
  const onCopy = (event: ClipboardEvent) => {
    event.clipboardData?.setData("text/plain", text);
    event.preventDefault();
  };
  document.addEventListener("copy", onCopy);
  try {
    if (!document.execCommand("copy")) void navigator.clipboard?.writeText(text).catch(() => {});
  } finally {
    document.removeEventListener("copy", onCopy);
  }
}
