// Char.Afflictions.* and Char.Defences.*: List replaces, Add adds or renews, Remove takes away.

import { fields, first, items, number, text } from "./read";

export interface Affect {
  name: string;
  /** Seconds (or game ticks) left, when the game tells. */
  remaining?: number;
  description?: string;
}

export type AffectChange = { op: "list"; affects: Affect[] } | { op: "add"; affects: Affect[] } | { op: "remove"; names: string[] };

function affect(value: unknown): Affect | null {
  const plain = text(value, 64);
  if (plain !== null) return { name: plain };
  const map = fields(value);
  if (!map) return null;
  const name = text(map.get("name"), 64);
  if (name === null) return null;
  const found: Affect = { name };
  const remaining = first(map, ["duration", "remaining", "time", "timeleft", "left"], number);
  if (remaining !== null && remaining >= 0) found.remaining = remaining;
  const description = first(map, ["desc", "description", "cure"], (v) => text(v));
  if (description !== null) found.description = description;
  return found;
}

function affects(value: unknown): Affect[] | null {
  const list = items(value);
  if (list) return list.map(affect).filter((a): a is Affect => a !== null);
  const single = affect(value);
  return single ? [single] : null;
}

/** One message of either family, by the last part of its package name. */
export function readAffectChange(verb: string, data: unknown): AffectChange | null {
  switch (verb.toLowerCase()) {
    case "list": {
      // An empty or missing list clears: the game says nothing is on.
      if (data === null || data === undefined) return { op: "list", affects: [] };
      const list = affects(data);
      return list ? { op: "list", affects: list } : null;
    }
    case "add": {
      const list = affects(data);
      return list && list.length > 0 ? { op: "add", affects: list } : null;
    }
    case "remove": {
      const list = affects(data);
      return list && list.length > 0 ? { op: "remove", names: list.map((a) => a.name) } : null;
    }
    default:
      return null;
  }
}

/** The affects after a change (the same list when a removal removes nothing); names compare without letter case. */
export function applyAffectChange(current: readonly Affect[], change: AffectChange): Affect[] {
  const key = (name: string) => name.toLowerCase();
  switch (change.op) {
    case "list":
      return dedupe(change.affects);
    case "add": {
      const added = new Set(change.affects.map((a) => key(a.name)));
      return dedupe([...current.filter((a) => !added.has(key(a.name))), ...change.affects]);
    }
    case "remove": {
      const gone = new Set(change.names.map(key));
      const kept = current.filter((a) => !gone.has(key(a.name)));
      return kept.length === current.length ? (current as Affect[]) : kept;
    }
  }
}

function dedupe(list: readonly Affect[]): Affect[] {
  const byName = new Map<string, Affect>();
  for (const a of list) byName.set(a.name.toLowerCase(), a);
  return [...byName.values()];
}
