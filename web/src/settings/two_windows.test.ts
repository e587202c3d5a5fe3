import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { QuorathBridge } from "../bridge";
import { AutomationStore } from "../automation/store";
import type { Alias } from "../automation/aliases";
import { MINOR_SAVE_DELAY_MS } from "./document_store";
import { SettingsStore } from "./store";

/** The one triggers.json and settings.json that every window's bridge reads and writes. */
class Files {
  triggers: unknown = null;
  settings: unknown = null;
  saves = 0;
  bridge(): QuorathBridge {
    return {
      invoke: async (cmd: string, args?: object) => {
        const a = args as Record<string, unknown>;
        switch (cmd) {
          case "load_triggers":
            return structuredClone(this.triggers);
          case "save_triggers":
            this.saves += 1;
            this.triggers = structuredClone(a.triggers);
            return null;
          case "load_settings":
            return structuredClone(this.settings);
          case "save_settings":
            this.saves += 1;
            this.settings = structuredClone(a.settings);
            return null;
        }
        throw `unexpected ${cmd}`;
      },
      invokeBytes: async () => new Uint8Array(),
      channel: () => "",
      shell: async () => null,
    };
  }
}

/** BroadcastChannel between the windows of one test, delivered on the next turn as the browser does. */
class Channel extends EventTarget {
  static all: Channel[] = [];
  constructor(readonly name: string) {
    super();
    Channel.all.push(this);
  }
  postMessage(data: unknown): void {
    for (const other of Channel.all)
      if (other !== this && other.name === this.name) setTimeout(() => other.dispatchEvent(new MessageEvent("message", { data })), 0);
  }
  close(): void {}
}

function alias(id: string): Alias {
  return { id, kind: "word", pattern: id, expansion: "say hi", ignoreCase: false, enabled: true, group: "", world: null };
}

beforeEach(() => {
  vi.useFakeTimers();
  Channel.all = [];
  vi.stubGlobal("window", new EventTarget());
  vi.stubGlobal("document", Object.assign(new EventTarget(), { visibilityState: "visible" }));
  vi.stubGlobal("BroadcastChannel", Channel);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("two windows on one set of files", () => {
  it("keep each other's aliases, in the file and on screen", async () => {
    const files = new Files();
    const first = await AutomationStore.open(files.bridge());
    const second = await AutomationStore.open(files.bridge());
    second.update((d) => void d.aliases.push(alias("jan2")));
    await vi.runAllTimersAsync();
    expect(first.document.aliases.map((a) => a.id)).toEqual(["jan2"]);
    first.update((d) => void d.aliases.push(alias("jan1")));
    await vi.runAllTimersAsync();
    const stored = (files.triggers as { aliases: Alias[] }).aliases.map((a) => a.id).sort();
    expect(stored).toEqual(["jan1", "jan2"]);
    expect(second.document.aliases.map((a) => a.id).sort()).toEqual(["jan1", "jan2"]);
  });

  it("keep a change the other window saved while this one waited to save", async () => {
    const files = new Files();
    const first = await SettingsStore.open(files.bridge());
    const second = await SettingsStore.open(files.bridge());
    // Neither window hears of the other's save before its own.
    Channel.all = [];
    first.update((d) => void (d.view.fontSize = 21));
    second.update((d) => void (d.input.separator = "|"));
    await vi.runAllTimersAsync();
    const stored = files.settings as { view: { fontSize: number }; input: { separator: string } };
    expect(stored.view.fontSize).toBe(21);
    expect(stored.input.separator).toBe("|");
  });

  it("a typed line's history waits for a later save instead of costing one of its own", async () => {
    const files = new Files();
    const store = await SettingsStore.open(files.bridge());
    store.update((d) => void (d.input.history = ["look"]), true);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(files.saves).toBe(0);
    store.update((d) => void (d.view.zoom = 2));
    await vi.advanceTimersByTimeAsync(1_000);
    expect(files.saves).toBe(1);
    store.update((d) => void (d.input.history = ["look", "n"]), true);
    await vi.advanceTimersByTimeAsync(MINOR_SAVE_DELAY_MS);
    expect(files.saves).toBe(2);
    expect((files.settings as { input: { history: string[] } }).input.history).toEqual(["look", "n"]);
  });
});
