// The cost of 100 triggers and 50 aliases on a 100,000-line flood of game text, beside the cost
// of turning the same flood's events into lines without them. Run: npx vite-node bench/automation_bench.ts

import { AliasExpander, type Alias } from "../src/automation/aliases";
import { paintRuns } from "../src/automation/paint";
import { TriggerMatcher, noActions, type Trigger } from "../src/automation/triggers";
import type { RoutedEvent } from "../src/events";
import { CommAssembler, LineAssembler, routeEvents, type Line } from "../src/lines";

const LINES = 100_000;
const BATCH = 200;

const words = ["o", "orc", "goblin", "espada", "sala", "norte", "sul", "ataca", "você", "ferido", "mágico", "escudo", "guarda", "taverna"];
function floodLine(i: number): RoutedEvent[] {
  const text = Array.from({ length: 8 + (i % 7) }, (_, k) => words[(i * 7 + k * 3) % words.length]).join(" ");
  const colour = [0xc00000, 0x00c000, 0xc0c000, 0x0000c0, 0xc0c0c0][i % 5];
  return [
    { sink: "main", t: "text", text: `[${i % 100}hp] `, style: { fg: 0x00c0c0 } },
    { sink: "main", t: "text", text, style: { fg: colour } },
    { sink: "main", t: "break" },
  ] as RoutedEvent[];
}

function trigger(i: number): Trigger {
  const regex = i % 3 === 0;
  const pattern = regex ? `^\\[\\d+hp\\] .*\\b${words[i % words.length]}${i} (\\w+)` : `${words[i % words.length]} x${i}`;
  const actions = { ...noActions(), highlight: { fg: 0xffff55, bg: null, wholeLine: false } };
  return { id: `t${i}`, name: "", pattern, regex, ignoreCase: i % 4 === 0, enabled: true, group: "", world: null, actions };
}
// A few that fire often, as real lists have: the words of combat.
const triggers = [...Array.from({ length: 96 }, (_, i) => trigger(i)),
  ...["ataca", "ferido", "mágico", "guarda"].map((w, i) => ({ ...trigger(200 + i), pattern: w, regex: false }))];
const aliases: Alias[] = Array.from({ length: 50 }, (_, i) => ({
  id: `a${i}`, kind: i % 5 === 0 ? "regex" : "word", pattern: i % 5 === 0 ? `^go${i} (\\w+)$` : `k${i}`,
  expansion: `kill $1;look`, ignoreCase: false, enabled: true, group: "", world: null,
}));

function run(withTriggers: boolean): { ms: number; fired: number; shown: number } {
  const matcher = new TriggerMatcher(triggers, null);
  const main = new LineAssembler();
  const comm = new CommAssembler();
  let fired = 0;
  let shown = 0;
  const start = performance.now();
  for (let at = 0; at < LINES; at += BATCH) {
    const events: RoutedEvent[] = [];
    for (let i = at; i < at + BATCH; i += 1) events.push(...floodLine(i));
    routeEvents(events, main, comm);
    const lines: Line[] = main.take().finished;
    for (const line of lines) {
      if (withTriggers) {
        const outcome = matcher.match(line.segments.map((s) => s.text).join(""), ";");
        if (outcome) {
          fired += 1;
          if (outcome.gag) continue;
          if (outcome.highlights.length > 0) paintRuns(line.segments, outcome.highlights);
        }
      }
      shown += 1;
    }
  }
  return { ms: performance.now() - start, fired, shown };
}

function expandCost(): number {
  const expander = new AliasExpander(aliases, null);
  const typed = ["k7 orc", "look", "go10 north", "say oi;k3 rat", "cast 'armor'"];
  const start = performance.now();
  for (let i = 0; i < 100_000; i += 1) expander.expandLine(typed[i % typed.length], ";");
  return (performance.now() - start) / 100_000;
}

const best = (withTriggers: boolean) => {
  run(withTriggers); // warm-up
  return [0, 1, 2, 3, 4].map(() => run(withTriggers)).sort((a, b) => a.ms - b.ms)[0];
};
const plain = best(false);
const matched = best(true);
const perLineUs = ((matched.ms - plain.ms) * 1000) / LINES;
console.log(`flood of ${LINES} lines, ${triggers.length} triggers, ${aliases.length} aliases`);
console.log(`lines without triggers: ${plain.ms.toFixed(1)} ms (${((plain.ms * 1000) / LINES).toFixed(2)} µs/line)`);
console.log(`lines with triggers:    ${matched.ms.toFixed(1)} ms; ${matched.fired} lines fired a trigger`);
console.log(`trigger matching:       ${perLineUs.toFixed(2)} µs/line (+${(((matched.ms - plain.ms) / plain.ms) * 100).toFixed(0)}% of the line pipeline)`);
console.log(`alias expansion:        ${(expandCost() * 1000).toFixed(2)} µs per typed line`);
