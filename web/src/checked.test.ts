import { describe, expect, it } from "vitest";
import { arrayOf, expectShape, isNumber, isString, nullable, optional, pair, shape } from "./checked";

const isPoint = shape<{ x: number; label?: string; next: string | null }>({ x: isNumber, label: optional(isString), next: nullable(isString) });

describe("checked values", () => {
  it.each<{ value: unknown; ok: boolean }>([
    { value: { x: 1, next: null }, ok: true },
    { value: { x: 1, label: "a", next: "b", extra: true }, ok: true },
    { value: { x: Number.NaN, next: null }, ok: false },
    { value: { x: 1 }, ok: false },
    { value: { x: 1, label: 2, next: null }, ok: false },
    { value: [1], ok: false },
    { value: null, ok: false },
  ])("shape of %j: $ok", ({ value, ok }) => {
    expect(isPoint(value)).toBe(ok);
  });

  it.each<{ value: unknown; ok: boolean }>([
    { value: ["a.txt", [1, 2]], ok: true },
    { value: ["a.txt", []], ok: true },
    { value: ["a.txt", [1, "2"]], ok: false },
    { value: ["a.txt"], ok: false },
    { value: ["a.txt", [1], 3], ok: false },
    { value: { 0: "a", 1: [] }, ok: false },
  ])("pair %j: $ok", ({ value, ok }) => {
    expect(pair(isString, arrayOf(isNumber))(value)).toBe(ok);
  });

  it("a value of another shape is refused with an error that says what it was for", () => {
    expect(expectShape([1, 2], arrayOf(isNumber), "the sizes")).toEqual([1, 2]);
    expect(() => expectShape({ x: "1" }, isPoint, "a point")).toThrow("the program's answer for a point is not in the expected form");
  });
});
