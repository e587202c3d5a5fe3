// Three-way merge of a stored JSON document: what this window changed since it last read or wrote
// the file, laid over what is in the file now (another window may have saved meanwhile). Objects
// merge member by member, lists of items with an `id` item by item, lists of plain values as sets;
// where both sides changed the same value, this window's change wins.

type Json = unknown;
type Obj = Record<string, Json>;

function isObject(value: Json): value is Obj {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function sameJson(a: Json, b: Json): boolean {
  if (a === b) return true;
  if (Array.isArray(a)) return Array.isArray(b) && a.length === b.length && a.every((item, i) => sameJson(item, b[i]));
  if (isObject(a)) {
    if (!isObject(b)) return false;
    const keys = Object.keys(a).filter((k) => a[k] !== undefined);
    return keys.length === Object.keys(b).filter((k) => b[k] !== undefined).length && keys.every((k) => sameJson(a[k], b[k]));
  }
  return false;
}

function idOf(item: Json): string | null {
  return isObject(item) && typeof item.id === "string" ? item.id : null;
}

const hasIds = (list: readonly Json[]) => list.every((item) => idOf(item) !== null);
const isPlain = (item: Json) => item === null || typeof item !== "object";

function mergeItems(base: readonly Json[], mine: readonly Json[], theirs: readonly Json[]): Json[] {
  const byId = (list: readonly Json[]) => new Map(list.map((item) => [idOf(item)!, item]));
  const [b, m, t] = [byId(base), byId(mine), byId(theirs)];
  const baseOrder = base.map(idOf);
  const theirOrder = theirs.map(idOf);
  // One side's order is kept: theirs unless only this window reordered.
  const theyReordered = !sameJson(
    theirOrder.filter((id) => b.has(id!)),
    baseOrder.filter((id) => t.has(id!)),
  );
  const order = theyReordered ? [...theirOrder, ...mine.map(idOf)] : [...mine.map(idOf), ...theirOrder];
  const result: Json[] = [];
  const seen = new Set<string>();
  for (const id of order as string[]) {
    if (seen.has(id)) continue;
    seen.add(id);
    const merged = mergeJson(b.get(id), m.get(id), t.get(id));
    if (merged !== undefined) result.push(merged);
  }
  return result;
}

function mergeValues(base: readonly Json[], mine: readonly Json[], theirs: readonly Json[]): Json[] {
  const has = (list: readonly Json[], value: Json) => list.some((item) => sameJson(item, value));
  const added = mine.filter((value) => !has(base, value) && !has(theirs, value));
  const removed = base.filter((value) => !has(mine, value));
  return [...theirs.filter((value) => !has(removed, value)), ...added];
}

/**
 * `base` is what this window last read or wrote, `mine` what it holds now, `theirs` what the file
 * holds now; undefined stands for a member or item that is not there. A value that one side
 * removed and the other changed is kept.
 */
export function mergeJson(base: Json, mine: Json, theirs: Json): Json {
  if (sameJson(mine, base)) return theirs;
  if (sameJson(theirs, base) || sameJson(theirs, mine)) return mine;
  // Removed on one side and changed on the other: the changed value stays.
  if (mine === undefined) return theirs;
  if (theirs === undefined) return mine;
  if (isObject(mine) && isObject(theirs)) {
    const from = isObject(base) ? base : {};
    const result: Obj = {};
    for (const key of new Set([...Object.keys(theirs), ...Object.keys(mine)])) {
      const merged = mergeJson(from[key], mine[key], theirs[key]);
      if (merged !== undefined) result[key] = merged;
    }
    return result;
  }
  if (Array.isArray(mine) && Array.isArray(theirs)) {
    const from = Array.isArray(base) ? base : [];
    if (hasIds(mine) && hasIds(theirs) && hasIds(from)) return mergeItems(from, mine, theirs);
    if ([mine, theirs, from].every((list: unknown[]) => list.every(isPlain))) return mergeValues(from, mine, theirs);
  }
  return mine;
}
