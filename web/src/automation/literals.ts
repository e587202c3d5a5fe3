// Finding many literal texts in one line at once. A hundred triggers on rare words would otherwise
// read every line a hundred times; here the line is read once, three characters at a time, and
// only the literals that start with three characters seen are compared there.

const BUCKETS = 1 << 13;

function bucketOf(first: number, second: number, third: number): number {
  return (first * 961 + second * 31 + third) & (BUCKETS - 1);
}

/**
 * Each Latin-1 character lower- and upper-cased, as toLowerCase and toUpperCase do it. Those whose
 * case leaves Latin-1 or takes two characters (µ, ß, ÿ) are not kept: a line holding one of them,
 * or anything beyond Latin-1, is cased by the engine instead.
 */
const LOWER_LATIN1 = new Uint16Array(256);
const UPPER_LATIN1 = new Uint16Array(256);
const SAME_LATIN1 = new Uint16Array(256);
const KEPT = new Uint8Array(256);
for (let c = 0; c < 256; c++) {
  const lower = String.fromCharCode(c).toLowerCase();
  const upper = String.fromCharCode(c).toUpperCase();
  const kept = lower.length === 1 && upper.length === 1 && lower.charCodeAt(0) < 256 && upper.charCodeAt(0) < 256;
  LOWER_LATIN1[c] = kept ? lower.charCodeAt(0) : 0;
  UPPER_LATIN1[c] = kept ? upper.charCodeAt(0) : 0;
  SAME_LATIN1[c] = kept ? c : 0;
  KEPT[c] = kept ? 1 : 0;
}

/** Whether `literal` is at `at` in `text` once `text` is cased by `table`. */
function startsWithCased(text: string, at: number, literal: string, table: Uint16Array): boolean {
  if (at + literal.length > text.length) return false;
  for (let k = 0; k < literal.length; k++) if (table[text.charCodeAt(at + k)] !== literal.charCodeAt(k)) return false;
  return true;
}

function indexOfCased(text: string, literal: string, table: Uint16Array): number {
  for (let at = 0; at + literal.length <= text.length; at++) if (startsWithCased(text, at, literal, table)) return at;
  return -1;
}

const NO_LITERALS: readonly string[] = [];

export class LiteralFinder {
  /** Literals of one or two characters: indexOf finds them as fast as anything. */
  private readonly single: number[] = [];
  /**
   * The longer literals by a hash of their first three characters (UTF-16 units): those of bucket
   * b are `members[heads[b]]` to `members[heads[b + 1] - 1]`, in list order.
   */
  private readonly heads = new Int32Array(BUCKETS + 1);
  private readonly members: Int32Array;
  /** A bit for each bucket that has literals: most of a line's places are turned away by these few bytes. */
  private readonly occupied = new Uint8Array(BUCKETS / 8);
  /** Where each literal was found by the last scan: what `scan` returns. */
  readonly found: Int32Array;
  /** The literals the last scan found, by index, in the order found: `hits[0]` to `hits[hitCount - 1]`. */
  readonly hits: Int32Array;
  hitCount = 0;

  constructor(private readonly literals: readonly string[]) {
    this.found = new Int32Array(literals.length);
    this.hits = new Int32Array(literals.length);
    const bucketed: number[][] = Array.from({ length: BUCKETS }, () => []);
    literals.forEach((literal, i) => {
      if (literal.length < 3) this.single.push(i);
      else bucketed[bucketOf(literal.charCodeAt(0), literal.charCodeAt(1), literal.charCodeAt(2))].push(i);
    });
    this.members = new Int32Array(literals.length - this.single.length);
    let at = 0;
    bucketed.forEach((members, bucket) => {
      this.heads[bucket] = at;
      if (members.length > 0) this.occupied[bucket >> 3] |= 1 << (bucket & 7);
      for (const i of members) this.members[at++] = i;
    });
    this.heads[BUCKETS] = at;
  }

  /**
   * Where each literal first occurs in `text` (as `text.indexOf(literal)` says), by its index
   * in the list; -1 for those absent, and for the empty literal. The array is reused by the next call.
   */
  scan(text: string): Int32Array {
    const { found, literals, heads, members, occupied, hits } = this;
    let count = this.scanSingles(text, SAME_LATIN1, false);
    const last = text.length - 2;
    let first = text.charCodeAt(0);
    let second = text.charCodeAt(1);
    for (let at = 0; at < last; at++) {
      const third = text.charCodeAt(at + 2);
      const bucket = bucketOf(first, second, third);
      first = second;
      second = third;
      if ((occupied[bucket >> 3] & (1 << (bucket & 7))) === 0) continue;
      const end = heads[bucket + 1];
      for (let m = heads[bucket]; m < end; m++) {
        const i = members[m];
        if (found[i] < 0 && text.startsWith(literals[i], at)) {
          found[i] = at;
          hits[count++] = i;
        }
      }
    }
    this.hitCount = count;
    return found;
  }

  /** Clears the last scan's results and finds the short literals; the number of hits. */
  private scanSingles(text: string, table: Uint16Array, cased: boolean): number {
    const { found, literals, single, hits } = this;
    found.fill(-1);
    let count = 0;
    for (let k = 0; k < single.length; k++) {
      const i = single[k];
      if (literals[i] === "") continue;
      found[i] = cased ? indexOfCased(text, literals[i], table) : text.indexOf(literals[i]);
      if (found[i] >= 0) hits[count++] = i;
    }
    return count;
  }

  /**
   * The scans of `text` as it is, lower-cased and upper-cased, by the three finders (null for
   * none), in one reading of the line. Only for lines of Latin-1 characters whose case stays in
   * Latin-1: false, with the finders' results to be thrown away, for any other line.
   */
  static scanCased(text: string, plain: LiteralFinder | null, lower: LiteralFinder | null, upper: LiteralFinder | null): boolean {
    const p = plain ?? EMPTY;
    const l = lower ?? EMPTY;
    const u = upper ?? EMPTY;
    const length = text.length;
    for (let k = 0; k < length && k < 2; k++) if (KEPT[text.charCodeAt(k)] !== 1) return false;
    let pCount = p.scanSingles(text, SAME_LATIN1, false);
    let lCount = l.scanSingles(text, LOWER_LATIN1, true);
    let uCount = u.scanSingles(text, UPPER_LATIN1, true);
    let p1 = text.charCodeAt(0);
    let p2 = text.charCodeAt(1);
    let l1 = LOWER_LATIN1[p1];
    let l2 = LOWER_LATIN1[p2];
    let u1 = UPPER_LATIN1[p1];
    let u2 = UPPER_LATIN1[p2];
    for (let at = 0; at < length - 2; at++) {
      const p3 = text.charCodeAt(at + 2);
      if (KEPT[p3] !== 1) return false;
      const l3 = LOWER_LATIN1[p3];
      const u3 = UPPER_LATIN1[p3];
      let bucket = bucketOf(p1, p2, p3);
      if ((p.occupied[bucket >> 3] & (1 << (bucket & 7))) !== 0) pCount = p.compareAt(text, at, bucket, pCount, SAME_LATIN1);
      bucket = bucketOf(l1, l2, l3);
      if ((l.occupied[bucket >> 3] & (1 << (bucket & 7))) !== 0) lCount = l.compareAt(text, at, bucket, lCount, LOWER_LATIN1);
      bucket = bucketOf(u1, u2, u3);
      if ((u.occupied[bucket >> 3] & (1 << (bucket & 7))) !== 0) uCount = u.compareAt(text, at, bucket, uCount, UPPER_LATIN1);
      p1 = p2;
      p2 = p3;
      l1 = l2;
      l2 = l3;
      u1 = u2;
      u2 = u3;
    }
    p.hitCount = pCount;
    l.hitCount = lCount;
    u.hitCount = uCount;
    return true;
  }

  /** Compares the literals of `bucket` with the cased text at `at`; the number of hits after. */
  private compareAt(text: string, at: number, bucket: number, count: number, table: Uint16Array): number {
    const { found, literals, heads, members, hits } = this;
    const end = heads[bucket + 1];
    for (let m = heads[bucket]; m < end; m++) {
      const i = members[m];
      if (found[i] < 0 && startsWithCased(text, at, literals[i], table)) {
        found[i] = at;
        hits[count++] = i;
      }
    }
    return count;
  }
}

const EMPTY = new LiteralFinder(NO_LITERALS);
