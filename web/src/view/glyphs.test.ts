import { describe, expect, it } from "vitest";
import type { QuorathBridge } from "../bridge";
import { bridgeGlyphs } from "./glyphs";

const METRICS = {
  family: "Fixedsys",
  ascent: 12,
  descent: 4,
  lineHeight: 16,
  cellWidth: 8,
  monospace: true,
  raster: true,
  syntheticBold: false,
  underlinePosition: 14,
  underlineThickness: 1,
};
const GLYPH = { ch: 65, width: 1, height: 1, left: 0, top: 0, advance: 8, channels: 1, coverage: [255] };

/** The glyph service over a bridge that answers each command with the value given. */
function glyphsAnswering(answers: Record<string, unknown>) {
  const bridge = { invoke: (command: string) => Promise.resolve(answers[command]) } as unknown as QuorathBridge;
  return bridgeGlyphs(bridge);
}

describe("the glyph service's answers", () => {
  const spec = { family: "Fixedsys", sizePx: 16 };

  it("are taken when they have their form", async () => {
    const glyphs = glyphsAnswering({ font_metrics: METRICS, rasterize: [GLYPH], font_families: [{ name: "Fixedsys", monospace: true }] });
    await expect(glyphs.metrics(spec)).resolves.toEqual(METRICS);
    await expect(glyphs.rasterize(spec, "A")).resolves.toEqual([GLYPH]);
    await expect(glyphs.families()).resolves.toEqual([{ name: "Fixedsys", monospace: true }]);
  });

  it.each<{ name: string; answers: Record<string, unknown>; call: "metrics" | "rasterize" | "families"; what: string }>([
    { name: "metrics without a cell width", answers: { font_metrics: { ...METRICS, cellWidth: undefined } }, call: "metrics", what: "a font's metrics" },
    { name: "metrics that are a text", answers: { font_metrics: "8x16" }, call: "metrics", what: "a font's metrics" },
    { name: "a bitmap with coverage as text", answers: { rasterize: [{ ...GLYPH, coverage: "ff" }] }, call: "rasterize", what: "glyph bitmaps" },
    { name: "families that are not a list", answers: { font_families: { name: "x" } }, call: "families", what: "the font families" },
  ])("are refused, saying so, when not: $name", async ({ answers, call, what }) => {
    const glyphs = glyphsAnswering(answers);
    const answer = call === "families" ? glyphs.families() : call === "metrics" ? glyphs.metrics(spec) : glyphs.rasterize(spec, "A");
    await expect(answer).rejects.toThrow(`the program's answer for ${what} is not in the expected form`);
  });
});
