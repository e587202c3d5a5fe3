// Checks for values that come from the native side (command answers, channel messages): a value
// of another shape is refused with a clear error instead of being taken for what it should be.

/** Says whether a value has the shape of `T`. */
export type Check<T> = (value: unknown) => value is T;

export const isString = (value: unknown): value is string => typeof value === "string";
export const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
export const isBoolean = (value: unknown): value is boolean => typeof value === "boolean";

/** A plain object (not null, not an array). */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function optional<T>(check: Check<T>): Check<T | undefined> {
  return (value): value is T | undefined => value === undefined || check(value);
}

export function nullable<T>(check: Check<T>): Check<T | null> {
  return (value): value is T | null => value === null || check(value);
}

export function arrayOf<T>(check: Check<T>): Check<T[]> {
  return (value): value is T[] => Array.isArray(value) && value.every((item) => check(item));
}

/** A list of exactly two values, each of its shape. */
export function pair<A, B>(first: Check<A>, second: Check<B>): Check<[A, B]> {
  return (value): value is [A, B] => Array.isArray(value) && value.length === 2 && first(value[0]) && second(value[1]);
}

/** An object with at least these members, each of its shape; other members are let through. */
export function shape<T extends object>(checks: { [K in keyof T]-?: Check<T[K]> }): Check<T> {
  const entries = Object.entries<Check<unknown>>(checks);
  return (value): value is T => isRecord(value) && entries.every(([key, check]) => check(value[key]));
}

/** The value as `check` wants it, or an error that names what the program answered. */
export function expectShape<T>(value: unknown, check: Check<T>, what: string): T {
  if (!check(value)) throw new Error(`the program's answer for ${what} is not in the expected form`);
  return value;
}
