/// <reference types="vite/client" />
import { describe, expect, it } from "vitest";
import { iconFor, iconKey, iconNames } from "./icons";
import { timeLeft } from "./time_left";

// Every icon the program carries, by name.
const NAMES = `align-shield armor bless blessed-hands blindness boneshield bugshield bulls-strength charm-person
chill-touch curse detect-alignment detect-invisibility detect-magic especial fireshield fly focus-target
forbidden-sanctuary forgotten-power iceshield improved-armor infravision invisibility make-brave mana-shield
mirror-image morph-into-bear morph-into-dragon morph-into-snake morph-into-tiger morph-into-wolf poison
poisoned-weapons power-attack protection-from-evil sanctuary seal-of-agility seal-of-power seal-of-protection
seal-of-spirit seal-of-vitality send-zombie sense-life silence sleep sneak soul-poison steal stolengold
stoneskin strength tame watershield waterwalk`.split(/\s+/);

describe("icons", () => {
  it("has one drawing per icon name and no other", () => {
    const drawn = Object.keys(import.meta.glob("../../icons/*.svg")).map((f) => f.replace(/^.*\/|\.svg$/g, ""));
    expect(NAMES).toHaveLength(55);
    expect(drawn.sort()).toEqual([...NAMES].sort());
    expect(iconNames().sort()).toEqual([...NAMES].sort());
  });

  it.each([
    ["fly", "fly"],
    ["Detect Invisibility", "detect-invisibility"],
    ["  mana_shield ", "mana-shield"],
    ["Bull's Strength", "bulls-strength"],
    ["Especial", "especial"],
    ["Sanctuário", "sanctuario"],
  ])("%s matches %s", (name, key) => {
    expect(iconKey(name)).toBe(key);
  });

  it("finds no icon for an unknown affect or an inherited key", () => {
    expect(iconFor("fly")).not.toBeNull();
    expect(iconFor("levitação")).toBeNull();
    expect(iconFor("constructor")).toBeNull();
    expect(iconFor("__proto__")).toBeNull();
  });
});

describe("time left", () => {
  it.each([
    [0, "0s"],
    [59.9, "59s"],
    [65, "1:05"],
    [3599, "59:59"],
    [3600 * 2 + 180, "2h 03m"],
    [-4, "0s"],
  ])("%s", (seconds, text) => {
    expect(timeLeft(seconds)).toBe(text);
  });
});
