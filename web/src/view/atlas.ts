// The glyph atlas: one coverage mask per character and variant, cut to the cell, asked of the
// glyph service once per batch of new characters and kept until the font changes.

import type { FontMetrics, GlyphBitmap } from "./glyphs";

/** 0 regular, 1 bold, 2 italic, 3 bold italic. */
export type Variant = 0 | 1 | 2 | 3;

export interface Cell {
  width: number;
  height: number;
  /** Rows from the top of the cell to the baseline. */
  ascent: number;
}

/** A glyph's coverage placed in a cell: width × height bytes, 0 to 255. */
export type CellMask = Uint8Array;

export type Loader = (variant: Variant, chars: string) => Promise<GlyphBitmap[]>;

/** An empty cell, used while a glyph is on its way and for glyphs that could not be had. */
const BLANK = new Uint8Array(0);

export class GlyphAtlas {
  private readonly masks = new Map<number, CellMask>();
  private readonly wanted: Set<number>[] = [new Set(), new Set(), new Set(), new Set()];
  private readonly asked = new Set<number>();
  private generation = 0;

  /**
   * `embolden[v]`: the face serving variant v is not bold though bold was asked for, so the
   * page thickens its strokes. `limit` bounds the masks kept; past it they are dropped and asked
   * for again when next drawn.
   */
  constructor(
    readonly cell: Cell,
    private readonly load: Loader,
    private readonly embolden: readonly boolean[] = [false, false, false, false],
    private readonly limit = 16384,
  ) {}

  static cellOf(metrics: FontMetrics): Cell {
    return { width: Math.max(1, metrics.cellWidth), height: Math.max(1, metrics.lineHeight), ascent: metrics.ascent };
  }

  /** The mask of a character, or an empty one while it is not here yet (it is then wanted). */
  mask(variant: Variant, code: number): CellMask {
    const key = code * 4 + variant;
    const found = this.masks.get(key);
    if (found) return found;
    if (!this.asked.has(key)) this.wanted[variant].add(code);
    return BLANK;
  }

  /** Whether characters are wanted that no request has asked for yet. */
  get hasWanted(): boolean {
    return this.wanted.some((set) => set.size > 0);
  }

  /**
   * Asks for every wanted character, one request per variant; resolves when all answers are in
   * (true when any glyph arrived, so that the view repaints).
   */
  async flush(): Promise<boolean> {
    const generation = this.generation;
    const requests: Promise<boolean>[] = [];
    this.wanted.forEach((set, variant) => {
      if (set.size === 0) return;
      const codes = [...set];
      set.clear();
      for (const code of codes) this.asked.add(code * 4 + variant);
      requests.push(this.request(variant as Variant, codes, generation));
    });
    const answers = await Promise.all(requests);
    return answers.some(Boolean);
  }

  /** Drops every mask (a new font, or the limit reached); answers still on their way are ignored. */
  clear(): void {
    this.masks.clear();
    this.asked.clear();
    for (const set of this.wanted) set.clear();
    this.generation += 1;
  }

  get size(): number {
    return this.masks.size;
  }

  private async request(variant: Variant, codes: number[], generation: number): Promise<boolean> {
    let glyphs: GlyphBitmap[];
    try {
      glyphs = await this.load(variant, String.fromCodePoint(...codes));
    } catch {
      glyphs = [];
    }
    if (generation !== this.generation) return false;
    if (this.masks.size + codes.length > this.limit) this.dropAll();
    const byCode = new Map(glyphs.map((glyph) => [glyph.ch, glyph]));
    for (const code of codes) {
      const glyph = byCode.get(code);
      // A character the service could not draw stays blank rather than being asked for again.
      this.masks.set(code * 4 + variant, glyph ? placeInCell(glyph, this.cell, this.embolden[variant]) : BLANK);
    }
    return glyphs.length > 0;
  }

  private dropAll(): void {
    this.masks.clear();
    this.asked.clear();
  }
}

/** Cuts a glyph bitmap to the cell at its offsets; three-channel coverage becomes its mean. */
export function placeInCell(glyph: GlyphBitmap, cell: Cell, embolden: boolean): CellMask {
  const mask = new Uint8Array(cell.width * cell.height);
  const channels = glyph.channels === 3 ? 3 : 1;
  const x0 = glyph.left;
  const y0 = cell.ascent - glyph.top;
  for (let y = 0; y < glyph.height; y++) {
    const cy = y0 + y;
    if (cy < 0 || cy >= cell.height) continue;
    for (let x = 0; x < glyph.width; x++) {
      const cx = x0 + x;
      if (cx < 0 || cx >= cell.width) continue;
      const at = (y * glyph.width + x) * channels;
      const value = channels === 3 ? Math.round((glyph.coverage[at] + glyph.coverage[at + 1] + glyph.coverage[at + 2]) / 3) : glyph.coverage[at];
      mask[cy * cell.width + cx] = value;
    }
  }
  if (embolden) {
    // Each stroke one pixel wider to the right, as bitmap terminals draw bold.
    for (let y = 0; y < cell.height; y++)
      for (let x = cell.width - 1; x > 0; x--) {
        const at = y * cell.width + x;
        mask[at] = Math.max(mask[at], mask[at - 1]);
      }
  }
  return mask;
}
