// One line of the game view: its plain text and the style runs over it.

import type { TextStyle } from "../events";

/** Where a line came from: the game, or the client itself (echoed commands, notices, messages). */
export type LineSource = "game" | "local";

/** A style that holds from `start` (a UTF-16 offset into the text) to the next run's start. */
export interface StyleRun {
  start: number;
  style: TextStyle;
}

export interface StyledLine {
  text: string;
  /** Sorted by start; the first starts at 0 when the line has text. */
  runs: StyleRun[];
  source: LineSource;
  /**
   * Recolourings over the runs, later ones over earlier ones, that the line's record takes in as
   * it is made (what `recolour` would do to the runs), or none.
   */
  paints?: readonly Recolour[] | null;
}

/** A completed game line as a trigger sees it before it is shown; set `gagged` to hide it. */
export interface GameLine extends StyledLine {
  gagged: boolean;
}

const STYLE_KEYS = ["fg", "bg", "bold", "italic", "underline", "strike"] as const;

export function sameStyle(a: TextStyle, b: TextStyle): boolean {
  if (a === b) return true;
  for (const key of STYLE_KEYS) if (a[key] !== b[key]) return false;
  return true;
}

/** Appends text in a style, joining the last run when the style is the same. */
export function appendStyled(line: StyledLine, text: string, style: TextStyle): void {
  if (text === "") return;
  const last = line.runs[line.runs.length - 1];
  if (!last || !sameStyle(last.style, style)) line.runs.push({ start: line.text.length, style });
  line.text += text;
}

/** The style at a UTF-16 offset. */
export function styleAt(line: StyledLine, offset: number): TextStyle {
  let found: TextStyle = {};
  for (const run of line.runs) {
    if (run.start > offset) break;
    found = run.style;
  }
  return found;
}

/** Changes the style of text[start, end): each run in the range gets `change` applied to a copy. */
export function restyle(line: StyledLine, start: number, end: number, change: (style: TextStyle) => TextStyle): void {
  start = Math.max(0, start);
  end = Math.min(line.text.length, end);
  if (start >= end) return;
  splitAt(line, [start, end], (at, style) => (at >= start && at < end ? change({ ...style }) : style));
}

/** A recolouring of part of a line: colours as 0xRRGGBB, null keeping the text's own. */
export interface Recolour {
  start: number;
  end: number;
  fg: number | null;
  bg: number | null;
}

/**
 * Applies each recolouring over its range, later ones over earlier ones: the same runs as a
 * `restyle` for each in turn, but in one pass, and with shared styles for the shared ones. The
 * game view takes a line's paints in as it makes the line's record (`toRecord`), to the same effect.
 */
export function recolour(line: StyledLine, paints: readonly Recolour[]): void {
  const length = line.text.length;
  const bounds: number[] = [];
  for (const paint of paints) {
    const start = Math.max(0, paint.start);
    const end = Math.min(length, paint.end);
    if (start < end) insertSorted(insertSorted(bounds, start), end);
  }
  if (bounds.length === 0) return;
  splitAt(line, bounds, (at, style) => {
    for (const paint of paints) if (at >= paint.start && at < paint.end) style = recoloured(style, paint.fg, paint.bg);
    return style;
  });
}

/** A line has a few paints: keeping their bounds in order as they come beats sorting them. */
function insertSorted(sorted: number[], value: number): number[] {
  let at = sorted.length;
  while (at > 0 && sorted[at - 1] > value) at--;
  if (at === sorted.length) sorted.push(value);
  else sorted.splice(at, 0, value);
  return sorted;
}

/** The style of text before a line's first run. */
export const PLAIN: TextStyle = Object.freeze({});

/**
 * Rebuilds the runs, cut also at the sorted offsets `bounds`: each piece gets `styleOf` its
 * offset and the style in force there; neighbours of the same style join.
 */
function splitAt(line: StyledLine, bounds: readonly number[], styleOf: (at: number, style: TextStyle) => TextStyle): void {
  const length = line.text.length;
  const old = line.runs;
  const runs: StyleRun[] = [];
  let style = PLAIN;
  let next = 0;
  let bound = 0;
  for (;;) {
    const at = Math.min(next < old.length ? old[next].start : Infinity, bound < bounds.length ? bounds[bound] : Infinity);
    if (at >= length) break;
    while (next < old.length && old[next].start <= at) style = old[next++].style;
    while (bound < bounds.length && bounds[bound] <= at) bound++;
    const piece = styleOf(at, style);
    const last = runs[runs.length - 1];
    if (!last || !sameStyle(last.style, piece)) runs.push({ start: at, style: piece });
  }
  line.runs = runs;
}

// Recoloured styles by the style they recolour (the session's shared, frozen ones) and the
// colours: the same colours on the same style give the same object, which the style table knows.
const recolours = new WeakMap<TextStyle, Map<number, TextStyle>>();

// A flood recolours a few styles over and over: the last ones found are looked up first, by identity.
const RECENT = 16;
const recentStyles: (TextStyle | null)[] = new Array<TextStyle | null>(RECENT).fill(null);
const recentKeys = new Float64Array(RECENT);
const recentMade: TextStyle[] = new Array<TextStyle>(RECENT).fill(PLAIN);
let recentNext = 0;

export function recoloured(style: TextStyle, fg: number | null, bg: number | null): TextStyle {
  if (fg === null && bg === null) return style;
  const key = (fg ?? -1) + 1 + ((bg ?? -1) + 1) * 0x2000000;
  for (let k = 0; k < RECENT; k++) if (recentStyles[k] === style && recentKeys[k] === key) return recentMade[k];
  const frozen = Object.isFrozen(style);
  let known = frozen ? recolours.get(style) : undefined;
  let made = known?.get(key);
  if (made === undefined) {
    made = { ...style, ...(fg !== null && { fg }), ...(bg !== null && { bg }) };
    if (!frozen) return made;
    Object.freeze(made);
    if (!known) recolours.set(style, (known = new Map<number, TextStyle>()));
    known.set(key, made);
  }
  recentStyles[recentNext] = style;
  recentKeys[recentNext] = key;
  recentMade[recentNext] = made;
  recentNext = (recentNext + 1) % RECENT;
  return made;
}

export function emptyLine(source: LineSource = "game"): StyledLine {
  return { text: "", runs: [], source };
}

export function localLine(text: string, style: TextStyle = {}): StyledLine {
  const line = emptyLine("local");
  appendStyled(line, text, style);
  return line;
}
