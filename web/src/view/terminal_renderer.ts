// Paints a terminal model onto a canvas from the glyph service's bitmaps: at most once per
// animation frame, only the rows that changed, and new lines alone at most every LINES_PAINT_MS.

import { GlyphAtlas, type Variant } from "./atlas";
import { DEFAULT_FAMILY, type FontMetrics, type FontSpec, type GlyphSource } from "./glyphs";
import { onNextFrame, whenIdle } from "./frame";
import { DIVIDER_ROW, rowsToPaint, type RowContent } from "./dirty_rows";
import { clearFrame, fillBand, paintRow, type Frame, type Palette } from "./paint";
import { StyleTable } from "./styles";
import type { TerminalModel } from "./terminal_model";
import { wantWarmGlyphs, warmRows } from "./warm";

/** Figures for the benchmark: what was painted and when. */
export interface PaintStats {
  frames: number;
  lastPaint: number;
  longestGap: number;
  linesAdded: number;
  /** One past the newest line when the last frame was painted. */
  paintedEnd: number;
}

/** A cell of the screen: its row and column. */
export interface Cell {
  row: number;
  col: number;
}

const PADDING = 4;
const LINES_PAINT_MS = 50;
/** Paints of warm rows, one per idle callback: enough for the engine to compile the paint path. */
const WARM_PAINTS = 8;

export class TerminalRenderer {
  readonly canvas: HTMLCanvasElement;
  readonly stats: PaintStats = { frames: 0, lastPaint: 0, longestGap: 0, linesAdded: 0, paintedEnd: 0 };
  shownColour: (rgb: number) => number = (rgb) => rgb;
  private readonly context: CanvasRenderingContext2D;
  private readonly marker: HTMLElement;
  private atlas: GlyphAtlas | null = null;
  private metrics: FontMetrics | null = null;
  private fontRequest = 0;
  private family = "";
  private sizePx = 0;
  private image: ImageData | null = null;
  /** What each row of the canvas shows now; null for a row to paint whatever it should show. */
  private painted: (RowContent | null)[] = [];
  private repaintAll = true;
  private frameRequested = false;
  private urgent = false;
  private lastActivity = 0;

  constructor(
    private readonly host: HTMLElement,
    private readonly model: TerminalModel,
    private readonly glyphs: GlyphSource,
    private readonly palette: Palette,
    private readonly warmUp: boolean,
  ) {
    this.canvas = document.createElement("canvas");
    this.canvas.setAttribute("aria-hidden", "true");
    this.marker = document.createElement("div");
    this.marker.className = "terminal-marker";
    this.marker.hidden = true;
    host.append(this.canvas, this.marker);
    // Drawn from pixels the page computes: a canvas kept in memory takes them without a round trip
    // through the graphics driver, which under software rendering costs more than the drawing.
    const context = this.canvas.getContext("2d", { alpha: false, willReadFrequently: true });
    if (!context) throw new Error("no 2D canvas");
    this.context = context;
    this.fillBackground();
  }

  get fontFamily(): string {
    return this.family;
  }

  get fontSize(): number {
    return this.sizePx;
  }

  get fontMetrics(): FontMetrics | null {
    return this.metrics;
  }

  // ---- Font ----

  async setFont(family: string, sizePx: number): Promise<void> {
    const request = ++this.fontRequest;
    this.family = family;
    this.sizePx = sizePx;
    const spec = (variant: Variant): FontSpec => ({
      family,
      sizePx,
      bold: (variant & 1) !== 0,
      italic: (variant & 2) !== 0,
      antialias: "gray",
    });
    let all: FontMetrics[];
    try {
      all = await Promise.all(([0, 1, 2, 3] as Variant[]).map((v) => this.glyphs.metrics(spec(v))));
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
      (variant, chars) => this.glyphs.rasterize(spec(variant), chars),
      all.map((m, v) => (v & 1) !== 0 && m.syntheticBold),
    );
    // The printable ASCII characters in one request, before they are first needed.
    for (let code = 33; code < 127; code++) this.atlas.mask(0, code);
    void this.atlas.flush().then(() => this.repaint());
    this.layout();
    if (this.warmUp) this.warm(request);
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
    warmRows(this.model.columns, this.model.rows, table).forEach((record, index) => {
      const top = PADDING + index * atlas.cell.height;
      paintRow(frame, { top, record, start: 0, end: record.text.length, marks: [] }, PADDING, atlas, table, this.palette, decorations, this.shownColour);
    });
    return true;
  }

  // ---- Frames ----

  /**
   * Asks for a paint with the next frame. New lines alone are painted at most every
   * LINES_PAINT_MS: in a flood that is still a steady picture, and the frames between are left
   * to reading the flood and to the keys. Anything the user did is painted with the next frame.
   */
  changed(urgent = true): void {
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

  /** Paints every row with the next frame (new glyphs, colours or pixels). */
  repaint(): void {
    this.repaintAll = true;
    this.changed();
  }

  /**
   * Fits the canvas to the view. Called from the resize observer (`resizing`), which runs in the
   * frame that shows the new size: the canvas, which a new size clears, is painted again at once,
   * so that no frame shows it empty or stretched.
   */
  layout(resizing = false): void {
    const dpr = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.floor(this.host.clientWidth * dpr));
    const height = Math.max(1, Math.floor(this.host.clientHeight * dpr));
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
      if (this.model.resize(cols, Math.max(1, Math.floor((height - PADDING) / cell.height)))) this.repaintAll = true;
    }
    this.model.settle();
    if (resizing && resized && this.atlas) this.paint();
    else this.changed();
  }

  private paint(): void {
    const atlas = this.atlas;
    const metrics = this.metrics;
    const image = this.image;
    if (!atlas || !metrics || !image) return;
    const now = performance.now();
    if (this.stats.frames > 0 && now - this.lastActivity < 1000) this.stats.longestGap = Math.max(this.stats.longestGap, now - this.stats.lastPaint);
    this.lastActivity = now;
    const rows = this.model.rows;
    const { contents, plans, divider, marker } = this.model.layout();
    const frame: Frame = { pixels: new Uint32Array(image.data.buffer), width: image.width, height: image.height };
    const cellHeight = atlas.cell.height;
    const bandTop = (index: number) => PADDING + index * cellHeight;
    if (marker !== "") this.marker.style.top = divider !== null ? `${bandTop(divider) / (window.devicePixelRatio || 1)}px` : "";
    const whole = this.repaintAll || this.painted.length !== rows;
    if (whole) {
      clearFrame(frame, this.palette);
      this.painted = new Array<RowContent | null>(rows).fill(null);
      this.repaintAll = false;
    }
    const { shift, dirty } = rowsToPaint(this.painted, contents);
    if (shift > 0) frame.pixels.copyWithin(bandTop(0) * frame.width, bandTop(shift) * frame.width, bandTop(rows) * frame.width);
    const decorations = { underlinePosition: metrics.underlinePosition, underlineThickness: metrics.underlineThickness };
    for (const index of dirty) {
      const top = bandTop(index);
      fillBand(frame, top, cellHeight, this.palette.bg);
      const plan = plans[index];
      if (plan) {
        plan.top = top;
        paintRow(frame, plan, PADDING, atlas, this.model.styles, this.palette, decorations, this.shownColour);
      } else if (contents[index] === DIVIDER_ROW)
        fillBand(frame, top + Math.floor(cellHeight / 2), Math.max(1, metrics.underlineThickness), this.palette.divider);
      this.painted[index] = contents[index];
    }
    // Only the band that changed goes to the canvas: the rest of its pixels are as they were.
    const from = shift > 0 ? 0 : dirty.length > 0 ? dirty[0] : -1;
    if (whole) {
      this.context.putImageData(image, 0, 0);
    } else if (from >= 0) {
      const to = shift > 0 ? rows : dirty[dirty.length - 1] + 1;
      this.context.putImageData(image, 0, 0, 0, bandTop(from), frame.width, bandTop(to) - bandTop(from));
    }
    if (this.marker.textContent !== marker) this.marker.textContent = marker;
    this.marker.hidden = marker === "";
    this.stats.frames += 1;
    this.stats.lastPaint = performance.now();
    this.stats.paintedEnd = this.model.lines.end;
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

  /** The screen cell under a point of the page (client coordinates); null before the font is known. */
  cellAt(clientX: number, clientY: number): Cell | null {
    const cell = this.atlas?.cell;
    if (!cell) return null;
    const dpr = window.devicePixelRatio || 1;
    const bounds = this.canvas.getBoundingClientRect();
    const x = (clientX - bounds.left) * dpr - PADDING;
    const y = (clientY - bounds.top) * dpr - PADDING;
    return { row: Math.floor(y / cell.height), col: Math.floor(Math.max(0, x) / cell.width) };
  }
}
