import { describe, expect, it } from "vitest";
import type { RoutedEvent } from "./events";
import { CommAssembler, LineAssembler, lineText, routeEvents, type Line } from "./lines";

const text = (t: string, sink: "main" | "comm" = "main", channel?: string): RoutedEvent =>
  channel === undefined ? { sink, t: "text", text: t, style: {} } : { sink, channel, t: "text", text: t, style: {} };
const brk = (sink: "main" | "comm" = "main", channel?: string): RoutedEvent =>
  channel === undefined ? { sink, t: "break" } : { sink, channel, t: "break" };

function run(batches: RoutedEvent[][]) {
  const main = new LineAssembler();
  const comm = new CommAssembler();
  let shown: Line[] = [];
  let open: Line = { segments: [] };
  const flags = [];
  for (const batch of batches) {
    flags.push(routeEvents(batch, main, comm));
    const update = main.take();
    if (update.cleared) shown = [];
    shown.push(...update.finished);
    open = update.open;
  }
  return { shown: shown.map(lineText), open: lineText(open), comm: comm.take(), flags };
}

interface Case {
  name: string;
  batches: RoutedEvent[][];
  shown: string[];
  open: string;
}

describe("game text", () => {
  it.each<Case>([
    { name: "text joins the open line", batches: [[text("Voce "), text("esta aqui")]], shown: [], open: "Voce esta aqui" },
    { name: "a break ends the line", batches: [[text("a"), brk(), text("b")]], shown: ["a"], open: "b" },
    { name: "a line may span batches", batches: [[text("Hea")], [text("lth"), brk()]], shown: ["Health"], open: "" },
    { name: "empty lines are kept", batches: [[brk(), brk()]], shown: ["", ""], open: "" },
    {
      name: "the echo follows the prompt and ends the line",
      batches: [[text("> ")], [{ sink: "main", t: "echo", text: "olhar" }, text("Praca")]],
      shown: ["> olhar"],
      open: "Praca",
    },
    {
      name: "a notice stands on a line of its own",
      batches: [[text("half"), { sink: "main", t: "notice", text: "decompression failed" }, text("x")]],
      shown: ["half", "decompression failed"],
      open: "x",
    },
    {
      name: "clearing the screen drops what was shown, also in the same batch",
      batches: [[text("old"), brk()], [text("older"), brk(), { sink: "main", t: "clearScreen" }, text("new"), brk()]],
      shown: ["new"],
      open: "",
    },
    {
      name: "signals and GMCP add no text",
      batches: [[
        text("a"),
        { sink: "main", t: "alert" },
        { sink: "main", t: "remapBlack" },
        { sink: "main", t: "gmcp", package: "Char.Vitals", data: { hp: 1 } },
        { sink: "main", t: "status", compressed: true, gmcp: true },
        { sink: "main", t: "inputMasked", masked: true },
        text("b"),
      ]],
      shown: [],
      open: "ab",
    },
    { name: "comm events stay out of the game text", batches: [[text("x", "comm", "gossip"), brk("comm", "gossip")]], shown: [], open: "" },
  ])("$name", ({ batches, shown, open }) => {
    const result = run(batches);
    expect(result.shown).toEqual(shown);
    expect(result.open).toBe(open);
  });

  it("marks the echo apart from the game text", () => {
    const main = new LineAssembler();
    routeEvents([text("> "), text(">"), { sink: "main", t: "echo", text: "n" }], main, new CommAssembler());
    expect(main.take().finished[0].segments).toEqual([
      { text: "> >", kind: "game" },
      { text: "n", kind: "echo" },
    ]);
  });

  it("keeps runs of different styles apart and joins runs of one style", () => {
    const main = new LineAssembler();
    const styled = (t: string, style: object): RoutedEvent => ({ sink: "main", t: "text", text: t, style });
    routeEvents(
      [styled("HP:", { fg: 0xc0c0c0 }), styled("120", { fg: 0xff0000, bold: true }), styled("/", { fg: 0xff0000, bold: true }),
       styled(" ok", {}), text("!"), brk()],
      main,
      new CommAssembler(),
    );
    expect(main.take().finished[0].segments).toEqual([
      { text: "HP:", kind: "game", style: { fg: 0xc0c0c0 } },
      { text: "120/", kind: "game", style: { fg: 0xff0000, bold: true } },
      { text: " ok!", kind: "game" },
    ]);
  });

  it("reports the last mask state, status and alert of a batch", () => {
    const { flags } = run([
      [{ sink: "main", t: "inputMasked", masked: true }, { sink: "main", t: "inputMasked", masked: false }],
      [{ sink: "main", t: "status", compressed: true, gmcp: false }, { sink: "main", t: "alert" }],
      [text("plain")],
    ]);
    expect(flags).toEqual([
      { alert: false, masked: false },
      { alert: true, status: { compressed: true, gmcp: false } },
      { alert: false },
    ]);
  });
});

describe("comm lines", () => {
  it("gathers one line per break with its channel", () => {
    const { comm } = run([
      [text("[Gossip] Ana: ", "comm", "gossip"), text("ola", "comm", "gossip")],
      [brk("comm", "gossip"), text("no channel", "comm"), brk("comm")],
    ]);
    expect(comm).toEqual([{ channel: "gossip", text: "[Gossip] Ana: ola" }, { text: "no channel" }]);
  });
});
