import { describe, expect, it } from "vitest";
import { paintRuns } from "./paint";

const red = 0xff0000;
const blue = 0x0000ff;

describe("paintRuns", () => {
  it.each([
    ["no paint", [{ text: "abc" }], [], [{ text: "abc" }]],
    ["the whole line", [{ text: "ab" }, { text: "cd", style: { fg: 1 } }], [{ start: 0, end: 4, fg: red, bg: null }],
      [{ text: "ab", style: { fg: red } }, { text: "cd", style: { fg: red } }]],
    ["the middle of one run", [{ text: "an orc here" }], [{ start: 3, end: 6, fg: red, bg: null }],
      [{ text: "an " }, { text: "orc", style: { fg: red } }, { text: " here" }]],
    ["across two runs, keeping their other styles", [{ text: "ab", style: { underline: true } }, { text: "cd" }], [{ start: 1, end: 3, fg: null, bg: blue }],
      [{ text: "a", style: { underline: true } }, { text: "b", style: { underline: true, bg: blue } }, { text: "c", style: { bg: blue } }, { text: "d" }]],
    ["a later paint over an earlier one", [{ text: "abcd" }], [{ start: 0, end: 4, fg: red, bg: null }, { start: 1, end: 2, fg: blue, bg: null }],
      [{ text: "a", style: { fg: red } }, { text: "b", style: { fg: blue } }, { text: "cd", style: { fg: red } }]],
  ])("%s", (_name, runs, paints, expected) => {
    expect(paintRuns(runs as { text: string; style?: { fg?: number; bg?: number; underline?: boolean } }[], paints)).toEqual(expected);
  });
});
