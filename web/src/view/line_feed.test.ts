import { describe, expect, it } from "vitest";
import type { SessionEvent } from "../events";
import { ECHO_STYLE, LINE_LIMIT, LineFeed, type LineListener, type ViewOp } from "./line_feed";
import { recolour, restyle, type Recolour, type StyledLine } from "./styled_line";

const text = (t: string, style = {}): SessionEvent => ({ t: "text", text: t, style });
const brk: SessionEvent = { t: "break" };

function run(events: SessionEvent[], listeners: LineListener[] = []) {
  const feed = new LineFeed(listeners);
  const ops: ViewOp[] = [];
  for (const event of events) feed.push(event, ops);
  const shown = ops.map((op) => (op.op === "clear" ? "<clear>" : `${op.line.source}:${op.line.text}`));
  return { shown, open: feed.open.text, ops };
}

describe("main stream into lines", () => {
  it.each<{ name: string; events: SessionEvent[]; shown: string[]; open: string }>([
    { name: "text joins the open line", events: [text("Voce "), text("esta aqui")], shown: [], open: "Voce esta aqui" },
    { name: "a break completes it", events: [text("a"), brk, text("b")], shown: ["game:a"], open: "b" },
    { name: "empty lines are kept", events: [brk, brk], shown: ["game:", "game:"], open: "" },
    { name: "the echo follows its prompt", events: [text("> "), { t: "echo", text: "olhar" }, text("Praca")], shown: ["game:> olhar"], open: "Praca" },
    { name: "a notice stands alone", events: [text("half"), { t: "notice", text: "oops" }, text("x")], shown: ["game:half", "local:oops"], open: "x" },
    { name: "clearing keeps what came before", events: [text("menu"), { t: "clearScreen" }, text("new")], shown: ["game:menu", "<clear>"], open: "new" },
    { name: "other signals are not text", events: [{ t: "alert" }, { t: "remapBlack" }, text("a"), brk], shown: ["game:a"], open: "" },
  ])("$name", ({ events, shown, open }) => {
    const result = run(events);
    expect(result.shown).toEqual(shown);
    expect(result.open).toBe(open);
  });

  it("keeps the runs of each style and colours the echo", () => {
    const { ops } = run([text("HP ", { fg: 0xff0000 }), text("10", { fg: 0xff0000 }), text(" >"), { t: "echo", text: "n" }]);
    const line = (ops[0] as { line: StyledLine }).line;
    expect(line.runs).toEqual([
      { start: 0, style: { fg: 0xff0000 } },
      { start: 5, style: {} },
      { start: 7, style: ECHO_STYLE },
    ]);
  });

  it("lets a listener gag or restyle a game line before it is shown, never the echo", () => {
    const seen: string[] = [];
    const listener: LineListener = (line) => {
      seen.push(line.text);
      if (line.text.includes("spam")) line.gagged = true;
      if (line.text.startsWith("Ouro")) restyle(line, 0, 4, (s) => ({ ...s, fg: 0xffd700 }));
    };
    const { shown, ops } = run([text("spam!"), brk, text("Ouro: 5"), brk, text("spam> "), { t: "echo", text: "olhar" }], [listener]);
    expect(seen).toEqual(["spam!", "Ouro: 5", "spam> "]);
    expect(shown).toEqual(["game:Ouro: 5", "local:olhar"]);
    expect((ops[0] as { line: StyledLine }).line.runs).toEqual([
      { start: 0, style: { fg: 0xffd700 } },
      { start: 4, style: {} },
    ]);
  });
});

describe("restyle", () => {
  it.each<{ name: string; start: number; end: number; runs: StyledLine["runs"] }>([
    {
      name: "the middle of one run",
      start: 1,
      end: 2,
      runs: [
        { start: 0, style: {} },
        { start: 1, style: { bold: true } },
        { start: 2, style: {} },
        { start: 3, style: { fg: 1 } },
      ],
    },
    {
      name: "across two runs",
      start: 1,
      end: 5,
      runs: [
        { start: 0, style: {} },
        { start: 1, style: { bold: true } },
        { start: 3, style: { fg: 1, bold: true } },
        { start: 5, style: { fg: 1 } },
      ],
    },
    {
      name: "the whole line",
      start: 0,
      end: 99,
      runs: [
        { start: 0, style: { bold: true } },
        { start: 3, style: { fg: 1, bold: true } },
      ],
    },
    {
      name: "an empty range changes nothing",
      start: 3,
      end: 3,
      runs: [
        { start: 0, style: {} },
        { start: 3, style: { fg: 1 } },
      ],
    },
  ])("$name", ({ start, end, runs }) => {
    const line: StyledLine = {
      text: "abcdef",
      runs: [
        { start: 0, style: {} },
        { start: 3, style: { fg: 1 } },
      ],
      source: "game",
    };
    restyle(line, start, end, (s) => ({ ...s, bold: true }));
    expect(line.runs).toEqual(runs);
  });
});

describe("recolour", () => {
  const bold = Object.freeze({ bold: true });
  const green = Object.freeze({ fg: 0x00ff00 });
  // The session's styles are shared and frozen.
  const plain = Object.freeze({});
  const lineOf = (): StyledLine => ({
    text: "abcdefgh",
    runs: [
      { start: 0, style: bold },
      { start: 3, style: plain },
      { start: 6, style: green },
    ],
    source: "game",
  });
  const paint = (start: number, end: number, fg: number | null, bg: number | null = null): Recolour => ({ start, end, fg, bg });
  // What the page did before: a restyle for each paint in turn, on copies of the styles.
  const oneByOne = (paints: Recolour[]) => {
    const line = lineOf();
    for (const p of paints) restyle(line, p.start, p.end, (style) => ({ ...style, ...(p.fg !== null && { fg: p.fg }), ...(p.bg !== null && { bg: p.bg }) }));
    return line.runs;
  };

  it.each<[string, Recolour[]]>([
    ["nothing", []],
    ["inside one run", [paint(1, 2, 1)]],
    ["across every run", [paint(0, 8, 1)]],
    ["past the end", [paint(5, 99, 1, 2)]],
    ["overlapping, the later over the earlier", [paint(0, 8, 1), paint(2, 7, 2), paint(4, 5, null, 3)]],
    ["the same colour twice joins the runs", [paint(2, 4, 0x00ff00), paint(4, 6, 0x00ff00)]],
    ["ranges sharing an edge", [paint(0, 3, 1), paint(3, 6, 1)]],
    ["empty and reversed ranges change nothing", [paint(4, 4, 1), paint(6, 2, 1), paint(-3, 0, 1)]],
    ["a paint with no colour", [paint(1, 5, null, null)]],
    ["a colour as text", [paint(0, 8, 5)]],
    ["the same colour as background", [paint(0, 8, null, 5)]],
  ])("%s: as one restyle after another", (_name, paints) => {
    const line = lineOf();
    recolour(line, paints);
    expect(line.runs).toEqual(oneByOne(paints));
  });

  it("gives the same style object for the same colours on the same style, and keeps the originals", () => {
    const [first, second] = [lineOf(), lineOf()];
    recolour(first, [paint(0, 8, 0xffff55)]);
    recolour(second, [paint(0, 8, 0xffff55)]);
    expect(first.runs.map((r) => r.style)).toEqual([{ bold: true, fg: 0xffff55 }, { fg: 0xffff55 }]);
    first.runs.forEach((run, i) => expect(run.style).toBe(second.runs[i].style));
    expect(bold).toEqual({ bold: true });
    expect(green).toEqual({ fg: 0x00ff00 });
  });
});

describe("a line that never ends", () => {
  it.each<{ name: string; pieces: string[]; lines: number[]; open: number }>([
    { name: "one piece far past the limit", pieces: ["x".repeat(LINE_LIMIT * 2 + 5)], lines: [LINE_LIMIT, LINE_LIMIT], open: 5 },
    { name: "many small pieces", pieces: Array.from({ length: LINE_LIMIT + 10 }, () => "y"), lines: [LINE_LIMIT], open: 10 },
    { name: "exactly the limit stays one open line", pieces: ["z".repeat(LINE_LIMIT)], lines: [], open: LINE_LIMIT },
  ])("goes on in further lines of at most the limit: $name", ({ pieces, lines, open }) => {
    const result = run(pieces.map((piece) => text(piece)));
    expect(result.ops.map((op) => (op.op === "line" ? op.line.text.length : -1))).toEqual(lines);
    expect(result.open.length).toBe(open);
    expect(result.ops.map((op) => (op.op === "line" ? op.line.text : "")).join("") + result.open).toBe(pieces.join(""));
  });

  it("never splits a character made of two UTF-16 units, and keeps the style", () => {
    const long = "a".repeat(LINE_LIMIT - 1) + "😀" + "b";
    const { ops, open } = run([text(long, { fg: 0xff0000 })]);
    const first = (ops[0] as { line: StyledLine }).line;
    expect(first.text).toBe("a".repeat(LINE_LIMIT - 1));
    expect(open).toBe("😀b");
    expect(first.runs).toEqual([{ start: 0, style: { fg: 0xff0000 } }]);
  });

  it("hands each part to the triggers as a line of its own", () => {
    const seen: number[] = [];
    run([text("w".repeat(LINE_LIMIT + 1)), brk], [(line) => void seen.push(line.text.length)]);
    expect(seen).toEqual([LINE_LIMIT, 1]);
  });
});
