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
/** Whether every character of `text` is Latin-1 and cased within it, one for one, as the tables here case it. */
export function casedInLatin1(text: string): boolean {
  for (let k = 0; k < text.length; k++) {
    const c = text.charCodeAt(k);
    if (c > 255 || KEPT[c] !== 1) return false;
  }
  return true;
}

/**
 * One letter for a character, its lower and its upper case alike (the lower case of its upper
 * case), or NOT_KEPT: a place of a line whose three characters fold to a bucket no literal of any
 * casing folds to holds none of them.
 */
const NOT_KEPT = 0xffff;
const FOLD_LATIN1 = new Uint16Array(256);
for (let c = 0; c < 256; c++) FOLD_LATIN1[c] = KEPT[c] === 1 ? LOWER_LATIN1[UPPER_LATIN1[c]] : NOT_KEPT;

function foldedBucket(literal: string, at: number): number {
  const a = literal.charCodeAt(at);
  const b = literal.charCodeAt(at + 1);
  const c = literal.charCodeAt(at + 2);
  if (a > 255 || b > 255 || c > 255) return -1;
  const [fa, fb, fc] = [FOLD_LATIN1[a], FOLD_LATIN1[b], FOLD_LATIN1[c]];
  return fa === NOT_KEPT || fb === NOT_KEPT || fc === NOT_KEPT ? -1 : bucketOf(fa, fb, fc);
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
  readonly occupied = new Uint8Array(BUCKETS / 8);
  /** Where each literal was found by the last scan: what `scan` returns. */
  readonly found: Int32Array;
  /** The literals the last scan found, by index, in the order found: `hits[0]` to `hits[hitCount - 1]`. */
  readonly hits: Int32Array;
  hitCount = 0;

  constructor(private readonly literals: readonly string[]) {
    this.found = new Int32Array(literals.length).fill(-1);
    this.hits = new Int32Array(literals.length);
    // Counted into place, bucket by bucket and in list order within one: no list for each bucket.
    const buckets = literals.map((literal) => (literal.length < 3 ? -1 : bucketOf(literal.charCodeAt(0), literal.charCodeAt(1), literal.charCodeAt(2))));
    const heads = this.heads;
    buckets.forEach((bucket, i) => {
      if (bucket < 0) this.single.push(i);
      else heads[bucket + 1] += 1;
    });
    for (let bucket = 0; bucket < BUCKETS; bucket++) heads[bucket + 1] += heads[bucket];
    this.members = new Int32Array(literals.length - this.single.length);
    const next = heads.slice(0, BUCKETS);
    buckets.forEach((bucket, i) => {
      if (bucket < 0) return;
      this.members[next[bucket]++] = i;
      this.occupied[bucket >> 3] |= 1 << (bucket & 7);
    });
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

  /** The literals of three characters or more, which are looked for by their first three. */
  longLiterals(): string[] {
    return this.literals.filter((literal) => literal.length >= 3);
  }

  /** Clears the last scan's results and finds the short literals; the number of hits. */
  scanSingles(text: string, table: Uint16Array, cased: boolean): number {
    const { found, literals, single, hits } = this;
    // Only the last scan's hits are anything but -1.
    for (let k = 0; k < this.hitCount; k++) found[hits[k]] = -1;
    this.hitCount = 0;
    let count = 0;
    for (let k = 0; k < single.length; k++) {
      const i = single[k];
      if (literals[i] === "") continue;
      found[i] = cased ? indexOfCased(text, literals[i], table) : text.indexOf(literals[i]);
      if (found[i] >= 0) hits[count++] = i;
    }
    return count;
  }

  /** Compares the literals of `bucket` with the cased text at `at`; the number of hits after. */
  compareAt(text: string, at: number, bucket: number, count: number, table: Uint16Array): number {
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

/**
 * Scans of a line as it is, lower-cased and upper-cased, by three finders (null for none), in one
 * reading of the line. Each place is first looked up once, its three characters folded, in a
 * bitmap of the folded starts of all three finders' literals; only the rare places found there
 * are looked up in each finder.
 */
export class CasedScan {
  private readonly plain: LiteralFinder;
  private readonly lower: LiteralFinder;
  private readonly upper: LiteralFinder;
  private readonly occupied = new Uint8Array(BUCKETS / 8);

  constructor(plain: LiteralFinder | null, lower: LiteralFinder | null, upper: LiteralFinder | null) {
    this.plain = plain ?? EMPTY;
    this.lower = lower ?? EMPTY;
    this.upper = upper ?? EMPTY;
    for (const finder of [this.plain, this.lower, this.upper])
      for (const literal of finder.longLiterals()) {
        const bucket = foldedBucket(literal, 0);
        if (bucket >= 0) this.occupied[bucket >> 3] |= 1 << (bucket & 7);
      }
  }

  /**
   * Only for lines of Latin-1 characters whose case stays in Latin-1: false, with the finders'
   * results to be thrown away, for any other line.
   */
  scan(text: string): boolean {
    const { plain: p, lower: l, upper: u, occupied } = this;
    const length = text.length;
    for (let k = 0; k < length && k < 2; k++) if (KEPT[text.charCodeAt(k)] !== 1) return false;
    let pCount = p.scanSingles(text, SAME_LATIN1, false);
    let lCount = l.scanSingles(text, LOWER_LATIN1, true);
    let uCount = u.scanSingles(text, UPPER_LATIN1, true);
    let p1 = text.charCodeAt(0);
    let p2 = text.charCodeAt(1);
    let f1 = FOLD_LATIN1[p1];
    let f2 = FOLD_LATIN1[p2];
    for (let at = 0; at < length - 2; at++) {
      const p3 = text.charCodeAt(at + 2);
      if (p3 > 255) return CasedScan.stop(p, pCount, l, lCount, u, uCount);
      const f3 = FOLD_LATIN1[p3];
      if (f3 === NOT_KEPT) return CasedScan.stop(p, pCount, l, lCount, u, uCount);
      const folded = bucketOf(f1, f2, f3);
      if ((occupied[folded >> 3] & (1 << (folded & 7))) !== 0) {
        let bucket = bucketOf(p1, p2, p3);
        if ((p.occupied[bucket >> 3] & (1 << (bucket & 7))) !== 0) pCount = p.compareAt(text, at, bucket, pCount, SAME_LATIN1);
        bucket = bucketOf(LOWER_LATIN1[p1], LOWER_LATIN1[p2], LOWER_LATIN1[p3]);
        if ((l.occupied[bucket >> 3] & (1 << (bucket & 7))) !== 0) lCount = l.compareAt(text, at, bucket, lCount, LOWER_LATIN1);
        bucket = bucketOf(UPPER_LATIN1[p1], UPPER_LATIN1[p2], UPPER_LATIN1[p3]);
        if ((u.occupied[bucket >> 3] & (1 << (bucket & 7))) !== 0) uCount = u.compareAt(text, at, bucket, uCount, UPPER_LATIN1);
      }
      p1 = p2;
      p2 = p3;
      f1 = f2;
      f2 = f3;
    }
    return !CasedScan.stop(p, pCount, l, lCount, u, uCount);
  }

  /** Keeps the finders' counts of hits, which the next scan clears by; false. */
  private static stop(p: LiteralFinder, pCount: number, l: LiteralFinder, lCount: number, u: LiteralFinder, uCount: number): false {
    p.hitCount = pCount;
    l.hitCount = lCount;
    u.hitCount = uCount;
    return false;
  }
}
