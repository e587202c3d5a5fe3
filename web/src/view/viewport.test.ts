import { describe, expect, it } from "vitest";
import { Viewport, moveDown, moveUp, rowsUpTo, splitHeights, tailRows, type Position, type RowSource } from "./viewport";

/** Lines first..end-1; line n takes rows[n] rows (1 when not listed). */
function source(first: number, end: number, rows: Record<number, number> = {}): RowSource {
  return { first, end, rows: (line) => rows[line] ?? 1 };
}
const at = (line: number, row = 0): Position => ({ line, row });

describe("moving between rows", () => {
  const lines = source(0, 10, { 3: 3, 7: 2 });
  it.each<[Position, number, Position]>([
    [at(5), 1, at(4)],
    [at(5), 2, at(3, 2)],
    [at(5), 4, at(3, 0)],
    [at(3, 2), 2, at(3, 0)],
    [at(2), 10, at(0)],
  ])("up from %j by %i", (from, count, to) => expect(moveUp(lines, from, count)).toEqual(to));

  it.each<[Position, number, Position | null]>([
    [at(2), 1, at(3, 0)],
    [at(2), 3, at(3, 2)],
    [at(3, 1), 2, at(4)],
    [at(6), 2, at(7, 1)],
    [at(9), 1, null],
  ])("down from %j by %i", (from, count, to) => expect(moveDown(lines, from, count)).toEqual(to));

  it("collects a pane's rows top first, and stops at a cleared screen", () => {
    expect(rowsUpTo(lines, at(4), 4)).toEqual([at(3, 0), at(3, 1), at(3, 2), at(4)]);
    expect(tailRows(lines, 3)).toEqual([at(7, 1), at(8), at(9)]);
    expect(tailRows(lines, 30, 8)).toEqual([at(8), at(9)]);
    expect(tailRows(source(0, 0), 5)).toEqual([]);
  });
});

describe("following and the split view", () => {
  const HEIGHT = 20; // upper pane 13 rows, divider, lower pane 6
  it("splits a tall view and leaves a short one whole", () => {
    expect(splitHeights(HEIGHT)).toEqual({ upper: 13, lower: 6 });
    expect(splitHeights(7)).toEqual({ upper: 7, lower: 0 });
  });

  type Step = ["scroll", Parameters<Viewport["scroll"]>[1]] | ["wheelUp", number] | ["wheelDown", number];
  it.each<{ name: string; lines: number; steps: Step[]; anchor: Position | null; below: number }>([
    { name: "follows until scrolled", lines: 100, steps: [], anchor: null, below: 0 },
    { name: "page up splits a page above the end", lines: 100, steps: [["scroll", "pageUp"]], anchor: at(87), below: 12 },
    {
      name: "two pages up",
      lines: 100,
      steps: [
        ["scroll", "pageUp"],
        ["scroll", "pageUp"],
      ],
      anchor: at(75),
      below: 24,
    },
    {
      name: "page down back to the end follows again",
      lines: 100,
      steps: [
        ["scroll", "pageUp"],
        ["scroll", "pageDown"],
      ],
      anchor: null,
      below: 0,
    },
    {
      name: "End follows",
      lines: 100,
      steps: [
        ["scroll", "pageUp"],
        ["scroll", "bottom"],
      ],
      anchor: null,
      below: 0,
    },
    { name: "a line up", lines: 100, steps: [["scroll", "lineUp"]], anchor: at(98), below: 1 },
    { name: "Home shows the first page", lines: 100, steps: [["scroll", "top"]], anchor: at(12), below: 87 },
    { name: "cannot scroll above the first line", lines: 100, steps: [["wheelUp", 500]], anchor: at(12), below: 87 },
    { name: "nothing to scroll when all fits", lines: 10, steps: [["scroll", "pageUp"]], anchor: null, below: 0 },
    {
      name: "wheel down past the end follows",
      lines: 100,
      steps: [
        ["wheelUp", 6],
        ["wheelDown", 9],
      ],
      anchor: null,
      below: 0,
    },
  ])("$name", ({ lines, steps, anchor, below }) => {
    const viewport = new Viewport();
    const rows = source(0, lines);
    for (const step of steps) {
      if (step[0] === "scroll") viewport.scroll(rows, step[1], HEIGHT);
      else if (step[0] === "wheelUp") viewport.up(rows, step[1], HEIGHT);
      else viewport.down(rows, step[1]);
    }
    expect(viewport.anchor).toEqual(anchor);
    expect(viewport.below(rows)).toBe(below);
    expect(viewport.following).toBe(anchor === null);
  });

  it("keeps the reading position when old lines drop and new ones come", () => {
    const viewport = new Viewport();
    viewport.scroll(source(0, 100), "pageUp", HEIGHT);
    const before = viewport.anchor;
    // Fifty new lines arrive while the ring drops its fifty oldest.
    const later = source(50, 150);
    viewport.settle(later, HEIGHT);
    expect(viewport.anchor).toEqual(before);
    expect(viewport.below(later)).toBe(62);
  });

  it("moves the anchor to the oldest page when its own line dropped", () => {
    const viewport = new Viewport();
    viewport.scroll(source(0, 100), "top", HEIGHT);
    viewport.settle(source(40, 140), HEIGHT);
    expect(viewport.anchor).toEqual(at(52));
  });

  it("keeps following when the view is resized", () => {
    const viewport = new Viewport();
    viewport.settle(source(0, 100), 8);
    viewport.settle(source(0, 100, { 99: 4 }), 40);
    expect(viewport.following).toBe(true);
  });

  it.each<[number, Position | null]>([
    [30, at(36)],
    [3, at(12)],
    [97, null],
  ])("reveals line %i in the upper pane", (line, anchor) => {
    const viewport = new Viewport();
    viewport.reveal(source(0, 100), line, HEIGHT);
    expect(viewport.anchor).toEqual(anchor);
  });
});
