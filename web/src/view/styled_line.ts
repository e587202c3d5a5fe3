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
}

/** A completed game line as a trigger sees it before it is shown; set `gagged` to hide it. */
export interface GameLine extends StyledLine {
  gagged: boolean;
}

const STYLE_KEYS = ["fg", "bg", "bold", "italic", "underline", "strike"] as const;

export function sameStyle(a: TextStyle, b: TextStyle): boolean {
  return a === b || STYLE_KEYS.every((key) => a[key] === b[key]);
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
  const runs: StyleRun[] = [];
  const push = (at: number, style: TextStyle) => {
    const last = runs[runs.length - 1];
    if (last && last.start === at) last.style = style;
    else if (!last || !sameStyle(last.style, style)) runs.push({ start: at, style });
  };
  const bounds = new Set<number>([start, end, ...line.runs.map((r) => r.start)]);
  const cuts = [...bounds].filter((at) => at < line.text.length).sort((a, b) => a - b);
  for (const at of cuts) {
    const style = styleAt(line, at);
    push(at, at >= start && at < end ? change({ ...style }) : style);
  }
  line.runs = runs;
}

export function emptyLine(source: LineSource = "game"): StyledLine {
  return { text: "", runs: [], source };
}

export function localLine(text: string, style: TextStyle = {}): StyledLine {
  const line = emptyLine("local");
  appendStyled(line, text, style);
  return line;
}
