// The scrollback: a ring of compact line records with absolute line numbers, so that a position
// in it stays put when the oldest lines drop out.

import type { TextStyle } from "../events";
import { PLAIN, recoloured, type Recolour, type StyledLine } from "./styled_line";
import { PLAIN_STYLE, type StyleTable } from "./styles";

/** One line: its text and its styles, either one style id or pairs of (start, style id). */
export interface LineRecord {
  readonly text: string;
  readonly styles: number | Uint32Array;
}

export function toRecord(line: StyledLine, table: StyleTable): LineRecord {
  if (line.paints && line.paints.length > 0) return paintedRecord(line, line.paints, table);
  const runs = line.runs.filter((run, i) => run.start < line.text.length && run.start !== line.runs[i + 1]?.start);
  if (runs.length === 0) return { text: line.text, styles: PLAIN_STYLE };
  if (runs.length === 1 && runs[0].start === 0) return { text: line.text, styles: table.intern(runs[0].style) };
  const styles = new Uint32Array(runs.length * 2 + (runs[0].start === 0 ? 0 : 2));
  let at = 0;
  if (runs[0].start !== 0) {
    styles[0] = 0;
    styles[1] = PLAIN_STYLE;
    at = 2;
  }
  for (const run of runs) {
    styles[at] = run.start;
    styles[at + 1] = table.intern(run.style);
    at += 2;
  }
  return { text: line.text, styles };
}

const PIECES: number[] = [];

/** The record of a line with its recolourings taken in: the same as `toRecord` after `recolour`. */
function paintedRecord(line: StyledLine, paints: readonly Recolour[], table: StyleTable): LineRecord {
  const { text, runs } = line;
  const length = text.length;
  const pieces = PIECES;
  pieces.length = 0;
  let style: TextStyle = PLAIN;
  let next = 0;
  let lastId = -1;
  for (let at = 0; at < length;) {
    while (next < runs.length && runs[next].start <= at) style = runs[next++].style;
    let piece = style;
    // The piece ends at the next run or the next edge of a paint, whichever comes first.
    let end = next < runs.length ? Math.min(runs[next].start, length) : length;
    for (let k = 0; k < paints.length; k++) {
      const paint = paints[k];
      if (at >= paint.start && at < paint.end) {
        piece = recoloured(piece, paint.fg, paint.bg);
        if (paint.end < end) end = paint.end;
      } else if (paint.start > at && paint.start < end && paint.start < paint.end) end = paint.start;
    }
    const id = table.intern(piece);
    if (id !== lastId) pieces.push(at, id);
    lastId = id;
    at = end;
  }
  if (pieces.length === 0) return { text, styles: PLAIN_STYLE };
  if (pieces.length === 2) return { text, styles: pieces[1] };
  return { text, styles: Uint32Array.from(pieces) };
}

/** The style id at a UTF-16 offset of a record. */
export function styleIdAt(record: LineRecord, offset: number): number {
  const styles = record.styles;
  if (typeof styles === "number") return styles;
  let id = PLAIN_STYLE;
  for (let i = 0; i < styles.length && styles[i] <= offset; i += 2) id = styles[i + 1];
  return id;
}

/** What a record holds in memory, roughly: its text's UTF-16 units and its style runs. */
export function recordBytes(record: LineRecord): number {
  return 2 * record.text.length + (typeof record.styles === "number" ? 0 : record.styles.byteLength) + RECORD_OVERHEAD;
}

/** A record's own objects besides its text and runs. */
const RECORD_OVERHEAD = 48;
/** What the scrollback keeps at most, whatever its number of lines: long lines count for more. */
export const SCROLLBACK_BYTES = 64 * 1024 * 1024;

export class Scrollback {
  private lines: (LineRecord | undefined)[];
  private head = 0; // slot of the oldest line
  private count = 0;
  private dropped = 0; // lines that fell out: the absolute number of the oldest kept
  private bytesKept = 0;

  constructor(
    private capacityValue: number,
    private readonly mostBytes = SCROLLBACK_BYTES,
  ) {
    this.capacityValue = Math.max(1, Math.floor(capacityValue));
    this.lines = new Array<LineRecord | undefined>(Math.min(this.capacityValue, 1024));
  }

  /** What the kept lines hold, as `recordBytes` counts it. */
  get bytes(): number {
    return this.bytesKept;
  }

  get capacity(): number {
    return this.capacityValue;
  }

  /** The absolute number of the oldest line kept. */
  get first(): number {
    return this.dropped;
  }

  /** One past the absolute number of the newest line. */
  get end(): number {
    return this.dropped + this.count;
  }

  get size(): number {
    return this.count;
  }

  push(record: LineRecord): void {
    const size = recordBytes(record);
    // The oldest lines make room, but the newest line is always kept.
    while (this.count > 0 && (this.count >= this.capacityValue || this.bytesKept + size > this.mostBytes)) this.dropOldest();
    if (this.count === this.lines.length) this.grow();
    this.lines[(this.head + this.count) % this.lines.length] = record;
    this.count += 1;
    this.bytesKept += size;
  }

  private dropOldest(): void {
    this.bytesKept -= recordBytes(this.lines[this.head]!);
    this.lines[this.head] = undefined;
    this.head = (this.head + 1) % this.lines.length;
    this.count -= 1;
    this.dropped += 1;
  }

  /** The line with absolute number n, if it is still kept. */
  get(n: number): LineRecord | undefined {
    if (n < this.dropped || n >= this.end) return undefined;
    return this.lines[(this.head + n - this.dropped) % this.lines.length];
  }

  /** A smaller capacity drops the oldest lines; numbers of the kept ones stay the same. */
  setCapacity(capacity: number): void {
    capacity = Math.max(1, Math.floor(capacity));
    const kept: LineRecord[] = [];
    for (let n = Math.max(this.first, this.end - capacity); n < this.end; n++) kept.push(this.get(n)!);
    this.dropped = this.end - kept.length;
    this.capacityValue = capacity;
    this.lines = kept;
    if (this.lines.length === 0) this.lines.length = 1;
    this.head = 0;
    this.count = kept.length;
    this.bytesKept = kept.reduce((sum, record) => sum + recordBytes(record), 0);
  }

  private grow(): void {
    // The ring grows by doubling until it reaches its capacity; only then does it wrap.
    const size = Math.min(this.capacityValue, this.lines.length * 2);
    const next = new Array<LineRecord | undefined>(size);
    for (let i = 0; i < this.count; i++) next[i] = this.lines[(this.head + i) % this.lines.length];
    this.lines = next;
    this.head = 0;
  }
}
