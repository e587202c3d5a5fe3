import { describe, expect, it } from "vitest";
import { PALETTES, findPalette, paletteRuns, shownColour } from "./palettes";

function luminance(rgb: number): number {
  const channel = (c: number) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(rgb >> 16) + 0.7152 * channel((rgb >> 8) & 0xff) + 0.0722 * channel(rgb & 0xff);
}
const contrastOnBlack = (rgb: number) => (luminance(rgb) + 0.05) / 0.05;

const sessionColours = [
  0xc00000, 0x00c000, 0xc0c000, 0x0000c0, 0xc000c0, 0x00c0c0, 0xc0c0c0, 0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff,
];

describe("palettes", () => {
  it.each(["classic", "readable-blue"])("%s shows every game colour readably on black", (id) => {
    for (const rgb of sessionColours) expect(contrastOnBlack(shownColour(findPalette(id), rgb))).toBeGreaterThanOrEqual(4.5);
  });
  it("an unknown palette is the default", () => {
    expect(findPalette("gone")).toBe(PALETTES[0]);
  });
  it("shows colours it does not replace as they are", () => {
    expect(shownColour(findPalette("as-sent"), 0x0000c0)).toBe(0x0000c0);
  });
});

describe("paletteRuns", () => {
  it("replaces the game's colours and keeps everything else", () => {
    const runs = [{ text: "a", style: { fg: 0x0000c0, bg: 0x0000ff, underline: true } }, { text: "b" }, { text: "c", style: { fg: 0x00c000 } }];
    const shown = paletteRuns(findPalette("readable-blue"), runs);
    expect(shown[0]).toEqual({ text: "a", style: { fg: 0x6aa6ff, bg: 0x9cc4ff, underline: true } });
    expect(shown[1]).toBe(runs[1]);
    expect(shown[2]).toBe(runs[2]);
  });
});
