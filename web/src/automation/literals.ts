// Finding many literal texts in one line at once. A hundred triggers on rare words would otherwise
// read every line a hundred times; here the line is read once, three characters at a time, and
// only the literals that start with three characters seen are compared there.

const BUCKETS = 1 << 13;

function bucketOf(first: number, second: number, third: number): number {
  return (first * 961 + second * 31 + third) & (BUCKETS - 1);
}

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
  private readonly found: Int32Array;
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
    const { found, literals, heads, members, single, occupied, hits } = this;
    found.fill(-1);
    let count = 0;
    for (let k = 0; k < single.length; k++) {
      const i = single[k];
      if (literals[i] !== "" && (found[i] = text.indexOf(literals[i])) >= 0) hits[count++] = i;
    }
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
}
