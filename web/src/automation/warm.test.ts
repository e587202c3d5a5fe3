import { describe, expect, it } from "vitest";
import { Automation } from "./runtime";
import type { AutomationStore } from "./store";
import type { SettingsStore } from "../settings/store";
import type { GameLine } from "../view/styled_line";
import { trigger } from "./trigger_fixture";
import { TriggerMatcher, type Trigger } from "./triggers";
import { madeUpLine, WARM_LINES } from "./warm";

const everything = { highlight: { fg: 0xff0000, bg: null, wholeLine: false }, gag: true, send: "say $0", sound: "/s/a.wav", beep: true };
const fires = (pattern: string, more: Partial<Trigger> = {}): Trigger => trigger(pattern, everything, more);

function automation(triggers: Trigger[]) {
  let listener = () => {};
  const store = { document: { version: 1, triggers, aliases: [], disabledGroups: [] }, subscribe: (l: () => void) => ((listener = l), () => {}) };
  const settings = { settings: { input: { separator: ";" } } };
  const done: string[] = [];
  const queue: (() => void)[] = [];
  const runtime = new Automation(
    store as unknown as AutomationStore,
    settings as unknown as SettingsStore,
    { send: (c) => void done.push(`send ${c.join(",")}`), playSound: (p) => void done.push(`play ${p}`), beep: () => void done.push("beep") },
    (run) => void queue.push(run),
  );
  const idle = () => {
    for (let turns = 0; queue.length > 0; turns++) {
      expect(turns).toBeLessThan(100_000);
      queue.shift()!();
    }
  };
  return { runtime, done, idle, queue, changed: () => listener() };
}

const line = (text: string): GameLine => ({ text, runs: [], source: "game", gagged: false });

describe("warming the triggers in idle time", () => {
  const triggers = [fires("orc"), fires("^Ana (\\w+)", { regex: true }), fires("GUARDA", { ignoreCase: true })];

  it("does nothing the made-up lines fire, and the real lines then fire as without it", () => {
    const warmed = automation(triggers);
    warmed.runtime.setWorld("w");
    warmed.idle();
    expect(warmed.done).toEqual([]);
    const cold = automation(triggers);
    for (const text of ["an orc", "Ana chega", "o guarda", "nada"]) {
      const [a, b] = [line(text), line(text)];
      expect(warmed.runtime.line(a)).toBe(cold.runtime.line(b));
      expect(a).toEqual(b);
    }
    expect(warmed.done).toEqual(cold.done);
    expect(warmed.done).toContain("send say orc");
  });

  it("stops when the triggers change, and warms the new ones", () => {
    const { runtime, queue, idle, changed, done } = automation(triggers);
    runtime.setWorld("w");
    queue.shift()!(); // the matcher is built and its first turn is queued
    changed();
    idle();
    expect(done).toEqual([]);
    expect(runtime.line(line("an orc"))).toBe(true);
  });

  it("gives way to a flood of real lines, and is left alone by a few", () => {
    const { runtime, queue } = automation(triggers);
    runtime.setWorld("w");
    queue.shift()!(); // built; the first turn is queued
    runtime.line(line("Bem-vindo."));
    queue.shift()!();
    expect(queue).toHaveLength(1);
    for (let i = 0; i < 100; i++) runtime.line(line(`an orc ${i}`));
    queue.shift()!();
    expect(queue).toHaveLength(0);
  });

  it("is not queued again for the world already in use", () => {
    const { runtime, queue, idle } = automation(triggers);
    runtime.setWorld("w");
    idle();
    runtime.setWorld("w");
    expect(queue).toHaveLength(0);
    runtime.setWorld("x");
    expect(queue).toHaveLength(1);
  });

  it("made-up lines hold the triggers' words, so their firing code is warmed too", () => {
    const matcher = new TriggerMatcher(triggers, null);
    const words = matcher.words();
    expect(words).toEqual(expect.arrayContaining(["orc", "Ana ", "guarda"]));
    let fired = 0;
    for (let i = 0; i < WARM_LINES; i++) if (matcher.effectsOf(madeUpLine(i, words), ";") !== null) fired += 1;
    expect(fired).toBeGreaterThan(WARM_LINES / 3);
    expect(fired).toBeLessThan(WARM_LINES);
  });
});
