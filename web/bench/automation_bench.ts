// The cost of 100 triggers and 50 aliases on a 100,000-line flood of game text, beside the cost
// of turning the same flood's events into the game view's line records without them: the page's
// own line path (line feed, the automation's line hook, the scrollback's records). Two floods:
// combat text on which a few triggers fire now and then, and the page benchmark's flood and
// triggers (bench/page/page_bench.py), on which some trigger fires on every line and most
// lines are highlighted. Run: npx vite-node bench/automation_bench.ts

import type { Alias } from "../src/automation/aliases";
import { AliasExpander } from "../src/automation/aliases";
import { Automation } from "../src/automation/runtime";
import type { AutomationStore } from "../src/automation/store";
import { noActions, type Trigger } from "../src/automation/triggers";
import type { SessionEvent, TextStyle } from "../src/events";
import type { SettingsStore } from "../src/settings/store";
import { LineFeed, type LineListener, type ViewOp } from "../src/view/line_feed";
import { toRecord, type LineRecord } from "../src/view/scrollback";
import { StyleTable } from "../src/view/styles";

const LINES = 100_000;
const BATCH = 200;
const HIGHLIGHT = { fg: 0xffff55, bg: null, wholeLine: false };

// The session's styles come shared and frozen, as the page's message reader gives them.
const style = (s: TextStyle): TextStyle => Object.freeze(s);

const words = ["o", "orc", "goblin", "espada", "sala", "norte", "sul", "ataca", "você", "ferido", "mágico", "escudo", "guarda", "taverna"];
const prompt = style({ fg: 0x00c0c0 });
const colours = [0xc00000, 0x00c000, 0xc0c000, 0x0000c0, 0xc0c0c0].map((fg) => style({ fg }));
function combatLine(i: number): SessionEvent[] {
  const text = Array.from({ length: 8 + (i % 7) }, (_, k) => words[(i * 7 + k * 3) % words.length]).join(" ");
  return [{ t: "text", text: `[${i % 100}hp] `, style: prompt }, { t: "text", text, style: colours[i % 5] }, { t: "break" }];
}

function combatTrigger(i: number): Trigger {
  const regex = i % 3 === 0;
  const pattern = regex ? `^\\[\\d+hp\\] .*\\b${words[i % words.length]}${i} (\\w+)` : `${words[i % words.length]} x${i}`;
  const actions = { ...noActions(), highlight: HIGHLIGHT };
  return { id: `t${i}`, name: "", pattern, regex, ignoreCase: i % 4 === 0, enabled: true, group: "", world: null, actions };
}
// A few that fire often, as real lists have: the words of combat.
const combatTriggers = [
  ...Array.from({ length: 96 }, (_, i) => combatTrigger(i)),
  ...["ataca", "ferido", "mágico", "guarda"].map((w, i) => ({ ...combatTrigger(200 + i), pattern: w, regex: false })),
];

// The page benchmark's flood and its 100 triggers, as bench/page/page_bench.py has them.
const [room, plain, item, hit, strong, hp, fight, notice, said] = [
  { fg: 0x00ff00, bold: true },
  {},
  { fg: 0xc0c000 },
  { fg: 0xc00000 },
  { fg: 0xff0000, bold: true },
  { fg: 0x00c0c0 },
  { fg: 0xc000c0 },
  { fg: 0xc0c0c0, bg: 0x0000c0 },
  { fg: 0xffffff, bold: true },
].map(style);
function pageLine(i: number): SessionEvent[] {
  const parts: [string, TextStyle][] = [
    [
      ["Praca central", room],
      [` (${i}): voce ve uma `, plain],
      ["espada longa", item],
      [" aqui.", plain],
    ],
    [
      ["O orc te acerta", hit],
      [" com ", plain],
      ["forca", strong],
      [`! Voce sente dor. [${i}]`, plain],
    ],
    [
      [`<${i % 300}hp 80mn 300mv>`, hp],
      [" ", plain],
      ["[Lutando]", fight],
    ],
    [
      ["Aviso", notice],
      [": " + "o vento sopra forte sobre as montanhas geladas do norte, ".repeat(2) + String(i), plain],
    ],
    [
      ["Voce diz '", plain],
      ["olá, aventureiros, ção e ê", said],
      [`' para todos. ${i}`, plain],
    ],
  ][i % 5] as [string, TextStyle][];
  return [...parts.map(([text, s]): SessionEvent => ({ t: "text", text, style: s })), { t: "break" }];
}

const rare = ["dragao", "tesouro", "mercador", "guarda", "ladrao", "feitico", "runa", "portal", "ogro", "elfo"];
const pageTriggers: Trigger[] = Array.from({ length: 100 }, (_, i) => {
  const word = `${rare[i % rare.length]}${i}`;
  const [pattern, regex] =
    i < 4 ? [["\\bvoce\\b", "orc", "<\\d+hp", "montanhas"][i], i === 0 || i === 2] : i % 3 === 0 ? [`^${word}\\s+(\\w+)`, true] : [word, false];
  const highlight = i === 1 || i === 3 || i % 7 === 0 ? HIGHLIGHT : null;
  return { id: `p${i}`, name: "", pattern, regex, ignoreCase: i % 4 === 0, enabled: true, group: "", world: null, actions: { ...noActions(), highlight } };
});

const aliases: Alias[] = Array.from({ length: 50 }, (_, i) => ({
  id: `a${i}`,
  kind: i % 5 === 0 ? "regex" : "word",
  pattern: i % 5 === 0 ? `^go${i} (\\w+)$` : `k${i}`,
  expansion: `kill $1;look`,
  ignoreCase: false,
  enabled: true,
  group: "",
  world: null,
}));

function automation(triggers: Trigger[]): { automation: Automation; sent: string[] } {
  const sent: string[] = [];
  const store = { document: { version: 1, triggers, aliases, disabledGroups: [] }, subscribe: () => () => {} };
  const settings = { settings: { input: { separator: ";" } } };
  const effects = { send: (commands: string[]) => void sent.push(...commands), playSound: () => {}, beep: () => {} };
  return { automation: new Automation(store as unknown as AutomationStore, settings as unknown as SettingsStore, effects), sent };
}

interface Run {
  ms: number;
  fired: number;
  shown: number;
  runs: number;
}

function run(flood: (i: number) => SessionEvent[], triggers: Trigger[] | null): Run {
  const { automation: auto } = automation(triggers ?? []);
  let fired = 0;
  // The page always has its line hook; without triggers it finds nothing to do.
  const hook: LineListener = (line) => void (auto.line(line) && (fired += 1));
  const feed = new LineFeed([hook]);
  const table = new StyleTable();
  const records: LineRecord[] = [];
  const ops: ViewOp[] = [];
  const batches = Array.from({ length: LINES / BATCH }, (_, b) => Array.from({ length: BATCH }, (_, k) => flood(b * BATCH + k)).flat());
  const start = performance.now();
  for (const events of batches) {
    for (const event of events) feed.push(event, ops);
    for (const op of ops) if (op.op === "line" && op.line.text !== "") records.push(toRecord(op.line, table));
    ops.length = 0;
  }
  const ms = performance.now() - start;
  const runs = records.reduce((sum, r) => sum + (typeof r.styles === "number" ? 1 : r.styles.length / 2), 0);
  return { ms, fired, shown: records.length, runs };
}

function expandCost(): number {
  const expander = new AliasExpander(aliases, null);
  const typed = ["k7 orc", "look", "go10 north", "say oi;k3 rat", "cast 'armor'"];
  const start = performance.now();
  for (let i = 0; i < 100_000; i += 1) expander.expandLine(typed[i % typed.length], ";");
  return (performance.now() - start) / 100_000;
}

const best = (flood: (i: number) => SessionEvent[], triggers: Trigger[] | null) => {
  run(flood, triggers); // warm-up
  return [0, 1, 2, 3, 4].map(() => run(flood, triggers)).sort((a, b) => a.ms - b.ms)[0];
};
const us = (ms: number) => ((ms * 1000) / LINES).toFixed(2);
console.log(`flood of ${LINES} lines, ${combatTriggers.length} triggers, ${aliases.length} aliases`);
for (const [name, flood, triggers] of [
  ["combat text", combatLine, combatTriggers],
  ["the page benchmark's", pageLine, pageTriggers],
] as const) {
  const without = best(flood, null);
  const matched = best(flood, triggers);
  console.log(`${name}:`);
  console.log(`  lines without triggers: ${without.ms.toFixed(1)} ms (${us(without.ms)} µs/line)`);
  console.log(
    `  lines with triggers:    ${matched.ms.toFixed(1)} ms; ${matched.fired} lines fired a trigger, ${(matched.runs / matched.shown).toFixed(1)} style runs a line`,
  );
  console.log(
    `  triggers:               ${us(matched.ms - without.ms)} µs/line (+${(((matched.ms - without.ms) / without.ms) * 100).toFixed(0)}% of the line pipeline)`,
  );
}
console.log(`alias expansion:          ${(expandCost() * 1000).toFixed(2)} µs per typed line`);
