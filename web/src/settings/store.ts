// The page's settings: read once at start with `load_settings`, saved with `save_settings` a
// moment after each change and at once when the page goes away.

import { errorText, type QuorathBridge } from "../bridge";
import { defaultSettings, type PageSettings } from "./defaults";
import { readSettings } from "./migrate";

export type { PageSettings } from "./defaults";

const SAVE_DELAY_MS = 400;

type Listener = (settings: Readonly<PageSettings>) => void;

export class SettingsStore {
  private current: PageSettings;
  private listeners = new Set<Listener>();
  private timer: ReturnType<typeof setTimeout> | null = null;
  private dirty = false;
  /** While the stored file is unreadable nothing is written over it, until the user says so. */
  private held: boolean;
  private storeProblem: string | null;
  private saveProblem: string | null = null;

  private constructor(
    private readonly bridge: QuorathBridge,
    settings: PageSettings,
    problem: string | null,
    held: boolean,
  ) {
    this.current = settings;
    this.storeProblem = problem;
    this.held = held;
  }

  static async open(bridge: QuorathBridge): Promise<SettingsStore> {
    let store: SettingsStore;
    try {
      const loaded = readSettings(await bridge.invoke("load_settings"));
      store = new SettingsStore(bridge, loaded.settings, loaded.problem, false);
      // What was kept aside goes to disk at once, beside the settings in use.
      if (loaded.problem !== null) store.schedule();
    } catch (error) {
      const problem =
        `settings.json could not be read (${errorText(error)}). It is left untouched and changes are ` +
        `not saved until you choose to start from the defaults in Settings.`;
      store = new SettingsStore(bridge, defaultSettings(), problem, true);
    }
    const flush = () => void store.flush();
    window.addEventListener("pagehide", flush);
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") flush();
    });
    return store;
  }

  get settings(): Readonly<PageSettings> {
    return this.current;
  }

  /** Why the stored settings were not taken as they were, or why the last save failed. */
  get problem(): string | null {
    return this.saveProblem ?? this.storeProblem;
  }

  /** True while an unreadable settings file is being kept from being overwritten. */
  get holding(): boolean {
    return this.held;
  }

  update(change: (draft: PageSettings) => void): void {
    const draft = structuredClone(this.current);
    change(draft);
    this.current = draft;
    this.schedule();
    this.notify();
  }

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** The user's choice to replace an unreadable settings file with the settings in use. */
  async releaseHeld(): Promise<void> {
    this.held = false;
    this.storeProblem = null;
    this.dirty = true;
    await this.flush();
  }

  /** Saves a pending change now. */
  async flush(): Promise<void> {
    if (this.timer !== null) {
      clearTimeout(this.timer);
      this.timer = null;
    }
    if (!this.dirty || this.held) return;
    this.dirty = false;
    try {
      await this.bridge.invoke("save_settings", { settings: this.current });
      if (this.saveProblem !== null) {
        this.saveProblem = null;
        this.notify();
      }
    } catch (error) {
      // Still dirty: the next change or flush tries again.
      this.dirty = true;
      this.saveProblem = `settings could not be saved: ${errorText(error)}`;
      this.notify();
    }
  }

  private schedule(): void {
    this.dirty = true;
    if (this.held || this.timer !== null) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.flush();
    }, SAVE_DELAY_MS);
  }

  private notify(): void {
    for (const listener of this.listeners) listener(this.current);
  }
}
