import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { QuorathBridge } from "../bridge";
import { SettingsStore } from "./store";

interface FakeBridge extends QuorathBridge {
  saved: unknown[];
  failSave: string | null;
  /** While set, a save waits for it before it is stored. */
  gate: Promise<void> | null;
}

function fakeBridge(load: () => unknown): FakeBridge {
  const bridge: FakeBridge = {
    saved: [],
    failSave: null,
    gate: null,
    invoke: async (cmd: string, args?: object) => {
      if (cmd === "load_settings") return load();
      if (cmd === "save_settings") {
        if (bridge.gate) await bridge.gate;
        if (bridge.failSave !== null) throw bridge.failSave;
        bridge.saved.push(structuredClone((args as { settings: unknown }).settings));
        return null;
      }
      throw `unexpected ${cmd}`;
    },
    invokeBytes: async () => new Uint8Array(),
    channel: () => "",
    shell: async () => null,
  };
  return bridge;
}

const pageEvents = new EventTarget();

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal("window", pageEvents);
  vi.stubGlobal("document", Object.assign(new EventTarget(), { visibilityState: "visible" }));
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("SettingsStore", () => {
  it("saves once a moment after a burst of changes", async () => {
    const bridge = fakeBridge(() => null);
    const store = await SettingsStore.open(bridge);
    const seen: number[] = [];
    store.subscribe((s) => seen.push(s.view.fontSize));
    store.update((d) => void (d.view.fontSize = 18));
    store.update((d) => void (d.view.fontSize = 20));
    expect(bridge.saved).toHaveLength(0);
    await vi.runAllTimersAsync();
    expect(bridge.saved).toHaveLength(1);
    expect((bridge.saved[0] as { view: { fontSize: number } }).view.fontSize).toBe(20);
    expect(seen).toEqual([18, 20]);
  });

  it("saves a pending change when the page is hidden", async () => {
    const bridge = fakeBridge(() => null);
    const store = await SettingsStore.open(bridge);
    store.update((d) => void (d.alerts.beep = false));
    pageEvents.dispatchEvent(new Event("pagehide"));
    // No timer runs: the page's own hiding saves.
    await vi.advanceTimersByTimeAsync(0);
    expect(bridge.saved).toHaveLength(1);
  });

  it("lets its window close only once a save under way and the latest change are stored", async () => {
    const bridge = fakeBridge(() => null);
    const store = await SettingsStore.open(bridge);
    const separators = () => bridge.saved.map((s) => (s as { input: { separator: string } }).input.separator);
    let open!: () => void;
    bridge.gate = new Promise((resolve) => (open = resolve));
    store.update((d) => void (d.input.separator = "|"));
    void store.flush();
    await Promise.resolve();
    let closed = false;
    const closing = (window as Window).quorathBeforeClose!().then(() => (closed = true));
    await Promise.resolve();
    expect(closed).toBe(false);
    open();
    await closing;
    expect(separators()).toEqual(["|"]);
    store.update((d) => void (d.input.separator = "#"));
    await (window as Window).quorathBeforeClose!();
    expect(separators()).toEqual(["|", "#"]);
  });

  it("never writes over an unreadable file until the user chooses to", async () => {
    const bridge = fakeBridge(() => {
      throw "trailing characters at line 3 column 1";
    });
    const store = await SettingsStore.open(bridge);
    expect(store.problem).toMatch(/settings.json could not be read \(trailing characters at line 3 column 1\)/);
    expect(store.holding).toBe(true);
    store.update((d) => void (d.view.zoom = 2));
    await store.flush();
    await vi.runAllTimersAsync();
    expect(bridge.saved).toHaveLength(0);
    expect(store.settings.view.zoom).toBe(2);
    await store.releaseHeld();
    expect(bridge.saved).toHaveLength(1);
    expect(store.problem).toBeNull();
  });

  it("writes a document kept aside at once, beside the settings in use", async () => {
    const bridge = fakeBridge(() => 42);
    const store = await SettingsStore.open(bridge);
    expect(store.problem).not.toBeNull();
    await vi.runAllTimersAsync();
    expect((bridge.saved[0] as { keptAside: { document: unknown }[] }).keptAside[0].document).toBe(42);
  });

  it("reports a failed save and tries again with the next flush", async () => {
    const bridge = fakeBridge(() => null);
    const store = await SettingsStore.open(bridge);
    bridge.failSave = "Permission denied (os error 13)";
    store.update((d) => void (d.input.separator = "|"));
    await store.flush();
    expect(store.problem).toBe("settings.json could not be saved: Permission denied (os error 13)");
    bridge.failSave = null;
    await store.flush();
    expect(bridge.saved).toHaveLength(1);
    expect(store.problem).toBeNull();
  });
});
