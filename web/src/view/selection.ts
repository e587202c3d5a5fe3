// Mouse selection over lines: two points (line, offset), in either order, and the plain text
// between them, one line break between lines.

export interface TextPoint {
  line: number;
  offset: number;
}

export interface SelectionRange {
  from: TextPoint;
  to: TextPoint;
}

export function orderPoints(a: TextPoint, b: TextPoint): SelectionRange {
  const aFirst = a.line < b.line || (a.line === b.line && a.offset <= b.offset);
  return aFirst ? { from: a, to: b } : { from: b, to: a };
}

/** The selected text; lines that are no longer kept are left out. */
export function selectionText(range: SelectionRange, lineText: (line: number) => string | undefined): string {
  const { from, to } = range;
  const parts: string[] = [];
  for (let line = from.line; line <= to.line; line++) {
    const text = lineText(line);
    if (text === undefined) continue;
    const start = line === from.line ? from.offset : 0;
    const end = line === to.line ? to.offset : text.length;
    parts.push(text.slice(start, Math.max(start, end)));
  }
  return parts.join("\n");
}

/** The part of line `line` that the selection covers, or null. */
export function selectedSpan(range: SelectionRange, line: number, length: number): { start: number; end: number } | null {
  if (line < range.from.line || line > range.to.line) return null;
  const start = line === range.from.line ? range.from.offset : 0;
  const end = line === range.to.line ? range.to.offset : length;
  return end > start ? { start, end } : null;
}

/** The word around an offset (letters, digits and the characters of addresses). */
export function wordAt(text: string, offset: number): { start: number; end: number } {
  const isWord = (c: string | undefined) => c !== undefined && /[\p{L}\p{N}_\-./:@?=&%#~+]/u.test(c);
  let start = offset;
  let end = offset;
  while (start > 0 && isWord(text[start - 1])) start -= 1;
  while (end < text.length && isWord(text[end])) end += 1;
  return { start, end };
}
