// Readying the view for the first flood in idle time after a font is chosen: the glyphs game text
// is most likely to hold, asked for in one batch, and the paint path run over rows of them, so
// that the first busy frames neither wait on the glyph service nor run cold code.

import type { GlyphAtlas, Variant } from "./atlas";
import type { LineRecord } from "./scrollback";
import type { StyleTable } from "./styles";
import type { TextStyle } from "../events";

/** Printable ASCII and Latin-1: space and the control characters are never drawn from a glyph. */
export function warmCodes(): number[] {
  const codes: number[] = [];
  for (let code = 0x21; code <= 0x7e; code++) codes.push(code);
  for (let code = 0xa0; code <= 0xff; code++) codes.push(code);
  return codes;
}

/** Game text is regular or bold; italic is rare enough to be asked for when first seen. */
export const WARM_VARIANTS: readonly Variant[] = [0, 1];

/** Marks the warm characters the atlas lacks as wanted; says whether there were any. */
export function wantWarmGlyphs(atlas: GlyphAtlas): boolean {
  const codes = warmCodes();
  for (const variant of WARM_VARIANTS) for (const code of codes) atlas.mask(variant, code);
  return atlas.hasWanted;
}

/** The styles of the warm rows: plain, coloured, bold, on a background, underlined. */
const WARM_STYLES: readonly TextStyle[] = [
  {},
  { fg: 0xcd0000 },
  { fg: 0x00cd00, bold: true },
  { fg: 0xe5e5e5, bg: 0x0000ee },
  { fg: 0xcdcd00, underline: true },
];

/** Characters of one style run in the warm rows. */
const WARM_RUN = 7;

/**
 * `count` rows of `cols` warm characters in runs of the warm styles (interned into `table`, which
 * should be a scratch one), only in warm variants: painting them asks the atlas for nothing.
 */
export function warmRows(cols: number, count: number, table: StyleTable): LineRecord[] {
  const codes = warmCodes();
  const ids = WARM_STYLES.map((style) => table.intern(style));
  const rows: LineRecord[] = [];
  for (let row = 0; row < count; row++) {
    let text = "";
    for (let col = 0; col < cols; col++) text += String.fromCharCode(codes[(row * cols + col) % codes.length]);
    const styles = new Uint32Array(2 * Math.ceil(cols / WARM_RUN));
    for (let run = 0; run * 2 < styles.length; run++) {
      styles[run * 2] = run * WARM_RUN;
      styles[run * 2 + 1] = ids[(row + run) % ids.length];
    }
    rows.push({ text, styles });
  }
  return rows;
}
