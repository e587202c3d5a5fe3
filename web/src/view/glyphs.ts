// The native glyph service as the page sees it: font families, cell metrics, glyph bitmaps.

import type { QuorathBridge } from "../bridge";
import { arrayOf, expectShape, isBoolean, isNumber, isString, optional, shape } from "../checked";

export type Antialias = "off" | "gray" | "lcd";

export interface FontSpec {
  family: string;
  sizePx: number;
  bold?: boolean;
  italic?: boolean;
  antialias?: Antialias;
}

export interface FontMetrics {
  family: string;
  ascent: number;
  descent: number;
  lineHeight: number;
  cellWidth: number;
  monospace: boolean;
  raster: boolean;
  syntheticBold: boolean;
  underlinePosition: number;
  underlineThickness: number;
}

export interface GlyphBitmap {
  ch: number;
  width: number;
  height: number;
  left: number;
  top: number;
  advance: number;
  channels: number;
  coverage: number[];
}

export interface FontFamily {
  name: string;
  monospace: boolean;
  sizes?: number[];
}

/** The font the view uses when the settings name none: the one the program embeds. */
export const DEFAULT_FAMILY = "Fixedsys Excelsior 3.01";
export const DEFAULT_SIZE_PX = 16;

export interface GlyphSource {
  families(): Promise<FontFamily[]>;
  metrics(spec: FontSpec): Promise<FontMetrics>;
  rasterize(spec: FontSpec, chars: string): Promise<GlyphBitmap[]>;
}

const isFontFamily = shape<FontFamily>({ name: isString, monospace: isBoolean, sizes: optional(arrayOf(isNumber)) });

const isFontMetrics = shape<FontMetrics>({
  family: isString,
  ascent: isNumber,
  descent: isNumber,
  lineHeight: isNumber,
  cellWidth: isNumber,
  monospace: isBoolean,
  raster: isBoolean,
  syntheticBold: isBoolean,
  underlinePosition: isNumber,
  underlineThickness: isNumber,
});

const isGlyphBitmap = shape<GlyphBitmap>({
  ch: isNumber,
  width: isNumber,
  height: isNumber,
  left: isNumber,
  top: isNumber,
  advance: isNumber,
  channels: isNumber,
  coverage: arrayOf(isNumber),
});

export function bridgeGlyphs(bridge: QuorathBridge): GlyphSource {
  return {
    families: async () => expectShape(await bridge.invoke("font_families"), arrayOf(isFontFamily), "the font families"),
    metrics: async (spec) => expectShape(await bridge.invoke("font_metrics", { spec }), isFontMetrics, "a font's metrics"),
    rasterize: async (spec, chars) => expectShape(await bridge.invoke("rasterize", { spec, chars }), arrayOf(isGlyphBitmap), "glyph bitmaps"),
  };
}

/** A bitmap family's point sizes as pixel sizes at 96 dots per inch. */
export function pointsToPixels(points: number): number {
  return Math.round((points * 96) / 72);
}
