// Paints rows of text into a frame of 32-bit pixels (the canvas's ImageData, little-endian
// RGBA), cell by cell, from the atlas's coverage masks. Plain loops over typed arrays: one
// putImageData per frame, whatever the number of cells.

import type { TextStyle } from "../events";
import type { GlyphAtlas, Variant } from "./atlas";
import type { LineRecord } from "./scrollback";
import type { StyleTable } from "./styles";

export interface Palette {
  fg: number;
  bg: number;
  /** Black text on the black background is shown in this colour instead of vanishing. */
  dim: number;
  selection: number;
  match: number;
  currentMatch: number;
  divider: number;
  review: number;
}

export const DEFAULT_PALETTE: Palette = {
  fg: 0xd6dde6,
  bg: 0x101317,
  dim: 0x8a96a3,
  selection: 0x35577a,
  match: 0x6b5a1e,
  currentMatch: 0xb0731c,
  divider: 0x3a4450,
  review: 0x26303b,
};

export type MarkKind = "selection" | "match" | "currentMatch" | "link" | "review";

/** A range of a line drawn differently: UTF-16 offsets [start, end). */
export interface Mark {
  start: number;
  end: number;
  kind: MarkKind;
}

export interface Frame {
  pixels: Uint32Array;
  width: number;
  height: number;
}

export interface RowPaint {
  /** The pixel row of the cell's top. */
  top: number;
  record: LineRecord;
  /** The UTF-16 range of the record that this screen row shows. */
  start: number;
  end: number;
  marks: readonly Mark[];
}

export interface Decorations {
  underlinePosition: number;
  underlineThickness: number;
}

/** 0xRRGGBB as a pixel. */
export function pixelOf(rgb: number): number {
  return (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff)) >>> 0;
}

function mix(bg: number, fg: number, alpha: number): number {
  if (alpha === 0) return bg;
  if (alpha === 255) return fg;
  const r = ((bg & 0xff) + (((fg & 0xff) - (bg & 0xff)) * alpha) / 255) | 0;
  const g = (((bg >> 8) & 0xff) + ((((fg >> 8) & 0xff) - ((bg >> 8) & 0xff)) * alpha) / 255) | 0;
  const b = (((bg >> 16) & 0xff) + ((((fg >> 16) & 0xff) - ((bg >> 16) & 0xff)) * alpha) / 255) | 0;
  return (0xff000000 | (b << 16) | (g << 8) | r) >>> 0;
}

/** The colours a style is drawn in; `shown` maps the game's colours (the chosen colour palette). */
export function colours(style: TextStyle, palette: Palette, shown: (rgb: number) => number = (rgb) => rgb): { fg: number; bg: number } {
  const blackBackground = style.bg === undefined || style.bg === 0;
  const fg = style.fg === undefined ? palette.fg : style.fg === 0 && blackBackground ? palette.dim : shown(style.fg);
  return { fg, bg: blackBackground ? palette.bg : shown(style.bg as number) };
}

function variantOf(style: TextStyle): Variant {
  return ((style.bold ? 1 : 0) | (style.italic ? 2 : 0)) as Variant;
}

export function clearFrame(frame: Frame, palette: Palette): void {
  frame.pixels.fill(pixelOf(palette.bg));
}

/** A full-width band (the divider between the panes), `height` pixels from `top`. */
export function fillBand(frame: Frame, top: number, height: number, rgb: number): void {
  const from = Math.max(0, top) * frame.width;
  const to = Math.min(frame.height, top + height) * frame.width;
  if (to > from) frame.pixels.fill(pixelOf(rgb), from, to);
}

export function paintRow(
  frame: Frame,
  row: RowPaint,
  left: number,
  atlas: GlyphAtlas,
  table: StyleTable,
  palette: Palette,
  decorations: Decorations,
  shown: (rgb: number) => number = (rgb) => rgb,
): void {
  const { width: cw, height: ch, ascent } = atlas.cell;
  const { record, marks } = row;
  const text = record.text;
  const styles = record.styles;
  const pixels = frame.pixels;
  const stride = frame.width;
  const rowTop = row.top;
  const rows = Math.min(ch, frame.height - rowTop);
  if (rows <= 0 || rowTop < 0) return;
  let runIndex = 0;
  let styleId = typeof styles === "number" ? styles : 0;
  let runEnd = Infinity;
  if (typeof styles !== "number") {
    // The run in force at the row's start.
    while (runIndex + 2 < styles.length && styles[runIndex + 2] <= row.start) runIndex += 2;
    styleId = styles[runIndex + 1];
    runEnd = runIndex + 2 < styles.length ? styles[runIndex + 2] : Infinity;
  }
  let x = left;
  for (let at = row.start; at < row.end && x + cw <= stride;) {
    if (at >= runEnd && typeof styles !== "number") {
      while (runIndex + 2 < styles.length && styles[runIndex + 2] <= at) runIndex += 2;
      styleId = styles[runIndex + 1];
      runEnd = runIndex + 2 < styles.length ? styles[runIndex + 2] : Infinity;
    }
    const code = text.codePointAt(at) ?? 32;
    const step = code > 0xffff ? 2 : 1;
    const style = table.get(styleId);
    const { fg, bg: styleBg } = colours(style, palette, shown);
    let bg = styleBg;
    let link = false;
    for (const mark of marks) {
      if (at < mark.start || at >= mark.end) continue;
      if (mark.kind === "link") link = true;
      else bg = palette[mark.kind];
    }
    const fgPixel = pixelOf(fg);
    const bgPixel = pixelOf(bg);
    const mask = code > 32 ? atlas.mask(variantOf(style), code) : null;
    for (let y = 0; y < rows; y++) {
      const base = (rowTop + y) * stride + x;
      if (!mask || mask.length === 0) pixels.fill(bgPixel, base, base + cw);
      else {
        const maskRow = y * cw;
        for (let i = 0; i < cw; i++) pixels[base + i] = mix(bgPixel, fgPixel, mask[maskRow + i]);
      }
    }
    if (style.underline || link) line(frame, x, rowTop + ascent + decorations.underlinePosition - 1, cw, decorations.underlineThickness, fgPixel, rowTop, ch);
    if (style.strike) line(frame, x, rowTop + ascent - Math.floor(ascent / 3), cw, decorations.underlineThickness, fgPixel, rowTop, ch);
    x += cw;
    at += step;
  }
}

function line(frame: Frame, x: number, top: number, width: number, thickness: number, pixel: number, cellTop: number, cellHeight: number): void {
  for (let y = Math.max(top, cellTop); y < Math.min(top + Math.max(1, thickness), cellTop + cellHeight, frame.height); y++) {
    const base = y * frame.width + x;
    frame.pixels.fill(pixel, base, base + width);
  }
}
