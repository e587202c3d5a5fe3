import { describe, expect, it } from "vitest";
import type { SessionEvent } from "../events";
import { ECHO_STYLE, LineFeed, type LineListener, type ViewOp } from "./line_feed";
import { restyle, type StyledLine } from "./styled_line";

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
    { name: "the middle of one run", start: 1, end: 2, runs: [{ start: 0, style: {} }, { start: 1, style: { bold: true } }, { start: 2, style: {} }, { start: 3, style: { fg: 1 } }] },
    { name: "across two runs", start: 1, end: 5, runs: [{ start: 0, style: {} }, { start: 1, style: { bold: true } }, { start: 3, style: { fg: 1, bold: true } }, { start: 5, style: { fg: 1 } }] },
    { name: "the whole line", start: 0, end: 99, runs: [{ start: 0, style: { bold: true } }, { start: 3, style: { fg: 1, bold: true } }] },
    { name: "an empty range changes nothing", start: 3, end: 3, runs: [{ start: 0, style: {} }, { start: 3, style: { fg: 1 } }] },
  ])("$name", ({ start, end, runs }) => {
    const line: StyledLine = { text: "abcdef", runs: [{ start: 0, style: {} }, { start: 3, style: { fg: 1 } }], source: "game" };
    restyle(line, start, end, (s) => ({ ...s, bold: true }));
    expect(line.runs).toEqual(runs);
  });
});
