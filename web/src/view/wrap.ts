// Line wrapping: where each screen row of a line starts, for a view `cols` cells wide. Each code
// point takes one cell; a row breaks after its last blank when there is one, else at its edge.

/** UTF-16 offsets of the start of each row; a line always has at least one row (offset 0). */
export function wrapLine(text: string, cols: number): number[] {
  const starts = [0];
  if (cols < 1) return starts;
  let rowStart = 0;
  let cells = 0;
  let lastBreak = -1; // offset just after the last blank in the current row
  for (let at = 0; at < text.length;) {
    const code = text.charCodeAt(at);
    const width = code >= 0xd800 && code <= 0xdbff && at + 1 < text.length ? 2 : 1;
    if (cells === cols) {
      const start = lastBreak > rowStart ? lastBreak : at;
      starts.push(start);
      rowStart = start;
      cells = countCells(text, start, at);
      lastBreak = text.lastIndexOf(" ", at - 1) + 1;
      if (lastBreak <= start) lastBreak = -1;
    }
    cells += 1;
    at += width;
    if (code === 0x20) lastBreak = at;
  }
  return starts;
}

function countCells(text: string, from: number, to: number): number {
  let cells = 0;
  for (let at = from; at < to; at++) {
    const code = text.charCodeAt(at);
    if (!(code >= 0xdc00 && code <= 0xdfff)) cells += 1;
  }
  return cells;
}
