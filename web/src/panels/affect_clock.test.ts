import { describe, expect, it } from "vitest";
import { AffectClock } from "./affect_clock";

describe("affect clock", () => {
  it("counts an affect down from when it arrived, however long the page ran before", () => {
    let now = 0;
    const clock = new AffectClock(() => now);
    now = 95_000; // the login took a minute and a half
    const poison = { name: "poison", remaining: 40 };
    const bless = { name: "bless", remaining: 120 };
    expect(clock.secondsLeft(poison)).toBe(40);
    expect(clock.secondsLeft(bless)).toBe(120);
    now += 10_000;
    expect(clock.secondsLeft(poison)).toBe(30);
    const renewed = { name: "poison", remaining: 40 };
    expect(clock.secondsLeft(renewed)).toBe(40);
    expect(clock.secondsLeft(bless)).toBe(110);
    expect(clock.secondsLeft({ name: "haste" })).toBeNull();
  });
});
