import { describe, expect, it } from "vitest";
import { GlyphAtlas, type Variant } from "./atlas";
import type { GlyphBitmap } from "./glyphs";
import { DEFAULT_PALETTE, paintRow, type Frame } from "./paint";
import { StyleTable } from "./styles";
import { wantWarmGlyphs, warmCodes, warmRows } from "./warm";

const CELL = { width: 4, height: 4, ascent: 3 };

function loader() {
  const requests: [Variant, string][] = [];
  const load = async (variant: Variant, chars: string): Promise<GlyphBitmap[]> => {
    requests.push([variant, chars]);
    return [...chars].map((c) => ({ ch: c.codePointAt(0)!, width: 2, height: 2, left: 1, top: 3, advance: 4, channels: 1, coverage: [255, 0, 0, 255] }));
  };
  return { requests, load };
}

const ASCII = String.fromCharCode(...Array.from({ length: 0x7e - 0x20 }, (_, i) => 0x21 + i));
const LATIN1 = String.fromCharCode(...Array.from({ length: 0x100 - 0xa0 }, (_, i) => 0xa0 + i));

describe("warming the view for the first flood", () => {
  it.each<[string, number, boolean]>([
    ["space", 0x20, false],
    ["!", 0x21, true],
    ["~", 0x7e, true],
    ["delete", 0x7f, false],
    ["a C1 control", 0x85, false],
    ["the last C1 control", 0x9f, false],
    ["no-break space", 0xa0, true],
    ["ç", 0xe7, true],
    ["ÿ", 0xff, true],
    ["Ā, past Latin-1", 0x100, false],
    ["€", 0x20ac, false],
  ])("%s (U+%s) is warmed: %s", (_name, code, warmed) => {
    expect(warmCodes().includes(code)).toBe(warmed);
  });

  it.each<{ name: string; before: [Variant, string][]; asked: [Variant, string][] }>([
    {
      name: "a new atlas",
      before: [],
      asked: [
        [0, ASCII + LATIN1],
        [1, ASCII + LATIN1],
      ],
    },
    {
      name: "an atlas with the ASCII characters",
      before: [[0, ASCII]],
      asked: [
        [0, LATIN1],
        [1, ASCII + LATIN1],
      ],
    },
    {
      name: "an atlas with regular and bold",
      before: [
        [0, ASCII + LATIN1],
        [1, ASCII + LATIN1],
      ],
      asked: [],
    },
    {
      name: "an atlas with a few characters of each",
      before: [
        [0, "ab"],
        [1, "é"],
      ],
      asked: [
        [0, ASCII.replace("a", "").replace("b", "") + LATIN1],
        [1, ASCII + LATIN1.replace("é", "")],
      ],
    },
  ])("asks in one batch, a request per variant, only for what is missing: $name", async ({ before, asked }) => {
    const { requests, load } = loader();
    const atlas = new GlyphAtlas(CELL, load);
    for (const [variant, chars] of before) for (const c of chars) atlas.mask(variant, c.codePointAt(0)!);
    await atlas.flush();
    requests.length = 0;
    expect(wantWarmGlyphs(atlas)).toBe(asked.length > 0);
    await atlas.flush();
    expect(requests).toEqual(asked);
    expect(wantWarmGlyphs(atlas)).toBe(false);
  });

  it("paints rows of every style that ask the warmed atlas for nothing", async () => {
    const { load } = loader();
    const atlas = new GlyphAtlas(CELL, load);
    wantWarmGlyphs(atlas);
    await atlas.flush();
    const table = new StyleTable();
    const rows = warmRows(30, 5, table);
    expect(rows.map((row) => row.text.length)).toEqual([30, 30, 30, 30, 30]);
    const frame: Frame = { pixels: new Uint32Array(30 * 4 * 5 * 4), width: 30 * 4, height: 5 * 4 };
    const used = new Set<number>();
    rows.forEach((record, index) => {
      const styles = record.styles as Uint32Array;
      for (let i = 1; i < styles.length; i += 2) used.add(styles[i]);
      paintRow(frame, { top: index * 4, record, start: 0, end: record.text.length, marks: [] }, 0, atlas, table, DEFAULT_PALETTE, {
        underlinePosition: 1,
        underlineThickness: 1,
      });
    });
    expect(atlas.hasWanted).toBe(false);
    expect([...used].map((id) => table.get(id).bold ?? false)).toContain(true);
    expect(used.size).toBe(5);
    expect(new Set(frame.pixels).size).toBeGreaterThan(2);
  });
});
