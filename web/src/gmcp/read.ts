// Careful readers for values that come from a game server: anything of an unexpected shape reads
// as absent, texts and lists are bounded, and nothing is ever used as an object's key.

export const MAX_TEXT = 200;
export const MAX_ITEMS = 500;

export type Fields = ReadonlyMap<string, unknown>;

/** The own members of a plain JSON object, or null for anything else. */
export function fields(value: unknown): Fields | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  return new Map(Object.entries(value));
}

/** A text cut to `max` characters, with its ends trimmed; null when it is not a text or empty. */
export function text(value: unknown, max = MAX_TEXT): string | null {
  if (typeof value !== "string") return null;
  const trimmed = value.trim();
  if (trimmed === "") return null;
  return trimmed.length > max ? trimmed.slice(0, max) : trimmed;
}

/** A finite number, also from a numeric text (games often send "120"); null otherwise. */
export function number(value: unknown): number | null {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value === "string" && /^\s*-?\d+(\.\d+)?\s*$/.test(value)) return Number(value);
  return null;
}

/** A number or a text shown as it is (levels such as "42" or "herói"). */
export function label(value: unknown): string | null {
  const n = number(value);
  if (n !== null) return String(n);
  return text(value);
}

export function bool(value: unknown): boolean | null {
  if (typeof value === "boolean") return value;
  if (value === 1 || value === "1" || value === "yes" || value === "true") return true;
  if (value === 0 || value === "0" || value === "no" || value === "false") return false;
  return null;
}

/** The first of several keys that reads as something (games name the same field differently). */
export function first<T>(data: Fields, keys: readonly string[], read: (value: unknown) => T | null): T | null {
  for (const key of keys) {
    const value = read(data.get(key));
    if (value !== null) return value;
  }
  return null;
}

/** The items of an array, at most MAX_ITEMS of them; null when it is not an array. */
export function items(value: unknown): unknown[] | null {
  if (!Array.isArray(value)) return null;
  const list: unknown[] = value;
  return list.length > MAX_ITEMS ? list.slice(0, MAX_ITEMS) : list;
}

/** Lower-cased package name: servers are free in their letter case. */
export function packageKey(name: string): string {
  return name.toLowerCase();
}
