// Colour palettes: how the game's colours (as the session sends them, 0xRRGGBB) are shown.

export interface Palette {
  id: string;
  label: string;
  /** Replacements for colours that are hard to read on a dark background. */
  replace: ReadonlyMap<number, number>;
}

// The session's sixteen colours include blues (0x0000C0, 0x0000FF), a red (0xC00000) and a magenta
// (0xC000C0) whose contrast on black is under 4.5:1, so even the default lifts them.
export const PALETTES: readonly Palette[] = [
  {
    id: "classic",
    label: "Classic (dark colours lifted)",
    replace: new Map([
      [0xc00000, 0xe03030],
      [0x0000c0, 0x3a6cff],
      [0xc000c0, 0xd040d0],
      [0x0000ff, 0x5c8aff],
    ]),
  },
  {
    id: "readable-blue",
    label: "Readable blue",
    replace: new Map([
      [0xc00000, 0xe04040],
      [0x0000c0, 0x6aa6ff],
      [0x0000ff, 0x9cc4ff],
      [0xc000c0, 0xd070e0],
      [0x808080, 0xa0a0a0],
    ]),
  },
  { id: "as-sent", label: "As the game sends them", replace: new Map() },
];

export function findPalette(id: string): Palette {
  return PALETTES.find((p) => p.id === id) ?? PALETTES[0];
}

/** The colour to show for a colour of the game. */
export function shownColour(palette: Palette, rgb: number): number {
  return palette.replace.get(rgb) ?? rgb;
}

/** Runs with their game colours as the palette shows them; runs without a replaced colour are kept. */
export function paletteRuns<R extends { style?: { fg?: number; bg?: number } }>(palette: Palette, runs: readonly R[]): R[] {
  if (palette.replace.size === 0) return runs as R[];
  return runs.map((run) => {
    const style = run.style;
    if (!style) return run;
    const fg = style.fg === undefined ? undefined : shownColour(palette, style.fg);
    const bg = style.bg === undefined ? undefined : shownColour(palette, style.bg);
    if (fg === style.fg && bg === style.bg) return run;
    const next = { ...style };
    if (fg !== undefined) next.fg = fg;
    if (bg !== undefined) next.bg = bg;
    return { ...run, style: next };
  });
}
