import { describe, expect, it } from "vitest";
import { GlyphAtlas, placeInCell, type Variant } from "./atlas";
import type { GlyphBitmap } from "./glyphs";

const CELL = { width: 4, height: 4, ascent: 3 };

function glyph(ch: number, over: Partial<GlyphBitmap> = {}): GlyphBitmap {
  return { ch, width: 2, height: 2, left: 1, top: 3, advance: 4, channels: 1, coverage: [255, 0, 0, 255], ...over };
}

function recording(fail = false) {
  const requests: [Variant, string][] = [];
  const load = async (variant: Variant, chars: string) => {
    requests.push([variant, chars]);
    if (fail) throw new Error("no usable font installed");
    return [...chars].map((c) => glyph(c.codePointAt(0)!));
  };
  return { requests, load };
}

describe("glyph atlas", () => {
  it("asks once per batch and variant, never again for what it has or has asked for", async () => {
    const { requests, load } = recording();
    const atlas = new GlyphAtlas(CELL, load);
    for (const c of "abca") atlas.mask(0, c.codePointAt(0)!);
    atlas.mask(1, 0x61);
    expect(atlas.mask(0, 0x61).length).toBe(0); // blank until it arrives
    const pending = atlas.flush();
    atlas.mask(0, 0x61); // asked for already: not wanted again
    expect(atlas.hasWanted).toBe(false);
    expect(await pending).toBe(true);
    expect(requests).toEqual([
      [0, "abc"],
      [1, "a"],
    ]);
    expect(atlas.mask(0, 0x62).length).toBe(16);
    await atlas.flush();
    expect(requests.length).toBe(2);
  });

  it("keeps a character it could not get blank instead of asking forever", async () => {
    const { requests, load } = recording(true);
    const atlas = new GlyphAtlas(CELL, load);
    atlas.mask(0, 0x41);
    expect(await atlas.flush()).toBe(false);
    atlas.mask(0, 0x41);
    expect(atlas.hasWanted).toBe(false);
    expect(requests.length).toBe(1);
  });

  it("ignores answers for a font it no longer draws", async () => {
    const { load } = recording();
    const atlas = new GlyphAtlas(CELL, load);
    atlas.mask(0, 0x41);
    const pending = atlas.flush();
    atlas.clear();
    await pending;
    expect(atlas.size).toBe(0);
    atlas.mask(0, 0x41);
    expect(atlas.hasWanted).toBe(true);
  });

  it("drops its masks when full and asks again", async () => {
    const { requests, load } = recording();
    const atlas = new GlyphAtlas(CELL, load, undefined, 3);
    for (const c of "abc") atlas.mask(0, c.codePointAt(0)!);
    await atlas.flush();
    atlas.mask(0, 0x64);
    await atlas.flush();
    expect(atlas.size).toBe(1);
    atlas.mask(0, 0x61);
    await atlas.flush();
    expect(requests.map((r) => r[1])).toEqual(["abc", "d", "a"]);
  });
});

describe("placing a glyph in its cell", () => {
  const rows = (mask: Uint8Array) => [0, 1, 2, 3].map((y) => [...mask.slice(y * 4, y * 4 + 4)]);
  it.each<{ name: string; glyph: GlyphBitmap; embolden?: boolean; expected: number[][] }>([
    {
      name: "at its offsets from the baseline",
      glyph: glyph(65),
      expected: [
        [0, 255, 0, 0],
        [0, 0, 255, 0],
        [0, 0, 0, 0],
        [0, 0, 0, 0],
      ],
    },
    {
      name: "a glyph that hangs below the baseline",
      glyph: glyph(65, { top: 1 }),
      expected: [
        [0, 0, 0, 0],
        [0, 0, 0, 0],
        [0, 255, 0, 0],
        [0, 0, 255, 0],
      ],
    },
    {
      name: "cut at the cell's edges",
      glyph: glyph(65, { left: -1, top: 4 }),
      expected: [
        [255, 0, 0, 0],
        [0, 0, 0, 0],
        [0, 0, 0, 0],
        [0, 0, 0, 0],
      ],
    },
    {
      name: "three channels become their mean",
      glyph: glyph(65, { width: 1, height: 1, left: 0, top: 3, channels: 3, coverage: [30, 60, 90] }),
      expected: [
        [60, 0, 0, 0],
        [0, 0, 0, 0],
        [0, 0, 0, 0],
        [0, 0, 0, 0],
      ],
    },
    {
      name: "synthetic bold widens each stroke",
      glyph: glyph(65),
      embolden: true,
      expected: [
        [0, 255, 255, 0],
        [0, 0, 255, 255],
        [0, 0, 0, 0],
        [0, 0, 0, 0],
      ],
    },
  ])("$name", ({ glyph: g, embolden, expected }) => {
    expect(rows(placeInCell(g, CELL, embolden ?? false))).toEqual(expected);
  });
});
