import { describe, expect, it } from "vitest";
import { describeActions } from "./describe";
import { noActions } from "./triggers";

describe("describeActions", () => {
  it.each([
    [{}, undefined, "nothing"],
    [{ highlight: { fg: 0xff0000, bg: null, wholeLine: true } }, undefined, "highlight the line (text #ff0000)"],
    [{ highlight: { fg: null, bg: 0x000080, wholeLine: false }, gag: true }, undefined, "highlight the match (background #000080); hide the line"],
    [{ send: "say $1", sound: "/home/a/ding.wav", beep: true }, ["say Ana"], "send “say Ana”; play ding.wav; beep"],
  ])("%o", (actions, commands, expected) => {
    expect(describeActions({ ...noActions(), ...actions }, commands)).toBe(expected);
  });
});
